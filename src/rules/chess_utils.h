#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Shared chess helpers. Other layers add their own members in their own namespace blocks.
namespace ChessUtils {

// FEN letter of a code: index code + 6 (so -6 .. 6); '0' marks an empty square.
extern const std::array<char, 13> BoardAssociationByte;

// The letter of a piece code ('P', 'n', ...; '0' for empty or an unknown code).
char LetterOf(int code);

// The FEN placement field of 64 codes in index order, rank 8 first, with a "/" after every rank
// (also after rank 1, which the repetition keys rely on).
std::string BoardToFen(const std::vector<int8_t>& squares);

}  // namespace ChessUtils
