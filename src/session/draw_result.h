#pragma once

#include <string>

// Why a game was drawn: a short title and the explanation the end screen offers.
class DrawResult {
 public:
  DrawResult(std::string value, std::string description)
      : Value(std::move(value)), Description(std::move(description)) {}

  std::string Value;
  std::string Description;

  static DrawResult Stalemate();
  static DrawResult FiftyMove();
  static DrawResult ThreefoldRepetition();
  static DrawResult ByInsufficientMaterial();

  bool operator==(const DrawResult& other) const = default;
};
