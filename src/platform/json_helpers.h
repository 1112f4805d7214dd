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
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/result.h"

// The outcome of reading a record: the value, or a text saying what was wrong.
template <class T>
using JsonResult = Result<T>;

// Parses `text` as JSON; never throws.
inline JsonResult<nlohmann::ordered_json> ParseJsonText(std::string_view text) {
  auto parsed = nlohmann::ordered_json::parse(text.begin(), text.end(), nullptr, false);
  if (parsed.is_discarded()) return JsonResult<nlohmann::ordered_json>::Fail("malformed JSON text");
  return JsonResult<nlohmann::ordered_json>::Ok(std::move(parsed));
}

// Reads a record from JSON text, starting from `defaults` (so missing members
// keep them). Malformed text or a member of the wrong type gives an error; no
// exception leaves this function.
template <class T>
JsonResult<T> FromJsonText(std::string_view text, T defaults) {
  // Member order does not matter when reading, so the plain document type
  // serves records that only define conversions for it.
  auto parsed = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  if (parsed.is_discarded()) return JsonResult<T>::Fail("malformed JSON text");
  try {
    parsed.get_to(defaults);
    return JsonResult<T>::Ok(std::move(defaults));
  } catch (const std::exception& e) {
    return JsonResult<T>::Fail(e.what());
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

// Reads one member into `field`; false (and `field` unchanged) when it has the wrong type, or
// is a number outside the field's range.
template <class Json, class T>
bool ReadJsonMember(const Json& member, T& field) {
  try {
    if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
      if (member.is_number_unsigned()) {
        auto v = member.template get<unsigned long long>();
        if (v > static_cast<unsigned long long>(std::numeric_limits<T>::max())) return false;
        field = static_cast<T>(v);
        return true;
      }
      if (!member.is_number_integer()) return false;
      auto v = member.template get<long long>();
      if (v < static_cast<long long>(std::numeric_limits<T>::min()) ||
          (v > 0 && static_cast<unsigned long long>(v) >
                        static_cast<unsigned long long>(std::numeric_limits<T>::max())))
        return false;
      field = static_cast<T>(v);
      return true;
    } else if constexpr (std::is_floating_point_v<T>) {
      if (!member.is_number()) return false;
      const auto v = member.template get<double>();
      if (!(v >= std::numeric_limits<T>::lowest() && v <= std::numeric_limits<T>::max()))
        return false;
      field = static_cast<T>(v);
      return true;
    } else {
      T value = member.template get<T>();
      field = std::move(value);
      return true;
    }
  } catch (const std::exception&) {
    return false;
  }
}

// What a member-by-member read made of a stored record.
template <class T>
struct LenientRead {
  T value;
  // Members that did not read; their fields keep the defaults.
  std::vector<std::string> badMembers;
  // Not empty when the text is no JSON object at all (then `value` is all defaults).
  std::string error;
};

// The JSON object of a stored record for a member-by-member read; fails, saying why, when the
// text is no JSON object. Never throws.
inline Result<nlohmann::json> ParseJsonObject(std::string_view text) {
  auto parsed = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  if (parsed.is_discarded()) return Result<nlohmann::json>::Fail("malformed JSON text");
  if (!parsed.is_object()) return Result<nlohmann::json>::Fail("the text is not a JSON object");
  return Result<nlohmann::json>::Ok(std::move(parsed));
}

// Reads a record of VELMORA_JSON_RECORD one member at a time, so one member of the wrong type
// costs that member only. Never throws.
template <class T>
LenientRead<T> LenientFromJsonText(std::string_view text, T defaults) {
  LenientRead<T> read{std::move(defaults), {}, {}};
  if (auto parsed = ParseJsonObject(text))
    velmora_read_members(*parsed, read.value, read.badMembers);
  else
    read.error = parsed.error();
  return read;
}

#define VELMORA_JSON_TO_MEMBER_(field) velmoraJson_[#field] = velmoraRecord_.field;
#define VELMORA_JSON_FROM_MEMBER_(field)                                             \
  if (auto velmoraIt_ = velmoraJson_.find(#field); velmoraIt_ != velmoraJson_.end()) \
    velmoraIt_->get_to(velmoraRecord_.field);

#define VELMORA_JSON_READ_MEMBER_(field)                                             \
  if (auto velmoraIt_ = velmoraJson_.find(#field); velmoraIt_ != velmoraJson_.end()) \
    if (!ReadJsonMember(*velmoraIt_, velmoraRecord_.field)) velmoraBad_.push_back(#field);

// Defines to_json and from_json (for nlohmann::json and ordered_json alike) for
// a record whose listed fields become members of the same names, and the
// member-by-member reader LenientFromJsonText uses. Use it in the record's
// namespace.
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
  }                                                                                           \
  [[maybe_unused]] inline void velmora_read_members(const nlohmann::json& velmoraJson_,       \
                                                    Type& velmoraRecord_,                     \
                                                    std::vector<std::string>& velmoraBad_) {  \
    NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(VELMORA_JSON_READ_MEMBER_, __VA_ARGS__))         \
  }
