#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class cgBoard;

// Leaf-node counts of the move tree below the side to move, promotions counted per piece.
uint64_t PerftCount(const cgBoard& board, int depth);
// The count below each root move, in coordinate text ("e2e4", "e7e8q"), in generation order.
std::vector<std::pair<std::string, uint64_t>> PerftDivide(const cgBoard& board, int depth);
