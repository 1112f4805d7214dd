#pragma once

#include "core/result.h"

// The outcome of reading outside text (FEN, coordinate move, SAN, PGN): a value, or an error
// that says what is wrong. Readers never throw.
template <typename T>
using cgParseResult = Result<T>;
