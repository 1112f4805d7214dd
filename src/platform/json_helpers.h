#pragma once

// JSON text for plain records. A record gets its to_json/from_json either by
// hand or with VELMORA_JSON_RECORD, which maps every listed field to a member
// of the same name:
//
//   struct SaveData { std::vector<std::string> moves; bool whiteFirst = true; };
//   VELMORA_JSON_RECORD(SaveData, moves, whiteFirst)
//
// Reading ignores unknown members and leaves fields whose member is missing at
// their defaults. Writing keeps the fields' declared order.

#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include <nlohmann/json.hpp>

// The outcome of reading a record: the value, or a text saying what was wrong.
template <class T>
struct JsonResult {
  std::optional<T> value;
  std::string error;

  bool ok() const { return value.has_value(); }
  explicit operator bool() const { return ok(); }
  const T& operator*() const { return *value; }
  T& operator*() { return *value; }
  const T* operator->() const { return &*value; }
  T* operator->() { return &*value; }
  T ValueOr(T fallback) const { return value ? *value : std::move(fallback); }
};

// Parses `text` as JSON; never throws.
inline JsonResult<nlohmann::ordered_json> ParseJsonText(std::string_view text) {
  auto parsed = nlohmann::ordered_json::parse(text.begin(), text.end(), nullptr, false);
  if (parsed.is_discarded()) return {std::nullopt, "malformed JSON text"};
  return {std::move(parsed), {}};
}

// Reads a record from JSON text, starting from `defaults` (so missing members
// keep them). Malformed text or a member of the wrong type gives an error; no
// exception leaves this function.
template <class T>
JsonResult<T> FromJsonText(std::string_view text, T defaults) {
  // Member order does not matter when reading, so the plain document type
  // serves records that only define conversions for it.
  auto parsed = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  if (parsed.is_discarded()) return {std::nullopt, "malformed JSON text"};
  try {
    parsed.get_to(defaults);
    return {std::move(defaults), {}};
  } catch (const std::exception& e) {
    return {std::nullopt, e.what()};
  }
}

template <class T>
JsonResult<T> FromJsonText(std::string_view text) {
  return FromJsonText<T>(text, T{});
}

// JSON text of a record; `indent` < 0 writes it on one line. Fields keep their
// declared order when the record's to_json accepts an ordered document.
template <class T>
std::string ToJsonText(const T& record, int indent = -1) {
  if constexpr (std::is_constructible_v<nlohmann::ordered_json, const T&>) {
    return nlohmann::ordered_json(record).dump(indent);
  } else {
    return nlohmann::json(record).dump(indent);
  }
}

#define VELMORA_JSON_TO_MEMBER_(field) velmoraJson_[#field] = velmoraRecord_.field;
#define VELMORA_JSON_FROM_MEMBER_(field)                                             \
  if (auto velmoraIt_ = velmoraJson_.find(#field); velmoraIt_ != velmoraJson_.end()) \
    velmoraIt_->get_to(velmoraRecord_.field);

// Defines to_json and from_json (for nlohmann::json and ordered_json alike) for
// a record whose listed fields become members of the same names. Use it in the
// record's namespace.
#define VELMORA_JSON_RECORD(Type, ...)                                                        \
  template <class BasicJsonType,                                                              \
            std::enable_if_t<nlohmann::detail::is_basic_json<BasicJsonType>::value, int> = 0> \
  inline void to_json(BasicJsonType& velmoraJson_, const Type& velmoraRecord_) {              \
    velmoraJson_ = BasicJsonType::object();                                                   \
    NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(VELMORA_JSON_TO_MEMBER_, __VA_ARGS__))           \
  }                                                                                           \
  template <class BasicJsonType,                                                              \
            std::enable_if_t<nlohmann::detail::is_basic_json<BasicJsonType>::value, int> = 0> \
  inline void from_json(const BasicJsonType& velmoraJson_, Type& velmoraRecord_) {            \
    if (!velmoraJson_.is_object())                                                            \
      throw std::invalid_argument(std::string("expected an object for ") + #Type);            \
    NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(VELMORA_JSON_FROM_MEMBER_, __VA_ARGS__))         \
  }
