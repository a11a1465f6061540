// A picture request's options, read by name: only the options a kind takes, each checked against its range;
// a missing option gives the fallback, a malformed one throws PictureRequestError.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>

#include "picgen/picture.h"
#include "picgen/picture_kinds.h"

// Reads one request's options by name, keeping only a reference to it, so the request must outlive
// this object. Unknown names are rejected at construction, so each later getter only checks its
// own value's format and range.
class PictureOptions {
 public:
  PictureOptions(const PictureRequest& r, std::set<std::string> allowed) : r_(r) {
    // Throws on the first option whose name is not in allowed, before any value is read.
    for (const auto& o : r.options)
      if (!allowed.count(o.first))
        throw PictureRequestError("picture kind " + r.kind + " takes no option " + o.first);
  }
  const std::string* Find(const std::string& name) const {
    auto it = r_.options.find(name);
    return it == r_.options.end() ? nullptr : &it->second;
  }
  long Int(const std::string& name, long fallback, long lo, long hi) const {
    const std::string* v = Find(name);
    if (!v) return fallback;
    char* end = nullptr;
    // A value passes only if strtol consumed all of it. For example, "12x" throws, while "7" with
    // lo 1 and hi 10 gives 7.
    long n = std::strtol(v->c_str(), &end, 10);
    if (v->empty() || *end || n < lo || n > hi)
      throw PictureRequestError(name + "=" + *v + ": a whole number from " + std::to_string(lo) + " to " +
                                std::to_string(hi) + " is needed");
    return n;
  }
  double Real(const std::string& name, double fallback, double lo, double hi) const {
    const std::string* v = Find(name);
    if (!v) return fallback;
    char* end = nullptr;
    double d = std::strtod(v->c_str(), &end);
    // The range test is written negated so that a value strtod reads as NaN fails it and throws.
    if (v->empty() || *end || !(d >= lo && d <= hi))
      throw PictureRequestError(name + "=" + *v + ": a number from " + std::to_string(lo) + " to " +
                                std::to_string(hi) + " is needed");
    return d;
  }
  // "A,B": two numbers, each from lo to hi.
  std::pair<double, double> Pair(const std::string& name, std::pair<double, double> fallback, double lo, double hi) const {
    const std::string* v = Find(name);
    if (!v) return fallback;
    char* end = nullptr;
    const double a = std::strtod(v->c_str(), &end);
    // The comma must follow at least one parsed character. For "0.3,0.5", a is 0.3 and the second
    // number is read from "0.5"; ",0.5" and "0.3" throw.
    const bool comma = end != v->c_str() && *end == ',';
    const char* second = comma ? end + 1 : end;
    const double b = std::strtod(second, &end);
    if (!comma || end == second || *end || !(a >= lo && a <= hi) || !(b >= lo && b <= hi))
      throw PictureRequestError(name + "=" + *v + ": two numbers A,B from " + std::to_string(lo) + " to " +
                                std::to_string(hi) + " are needed");
    return {a, b};
  }
  Rgba Colour(const std::string& name, uint32_t fallback) const {
    const std::string* v = Find(name);
    if (!v) return RgbHex(fallback);
    char* end = nullptr;
    unsigned long n = std::strtoul(v->c_str(), &end, 16);
    // Exactly six characters are required, so a short value such as "fff" is rejected even though
    // it parses as hex.
    if (v->size() != 6 || *end) throw PictureRequestError(name + "=" + *v + ": a colour RRGGBB is needed");
    return RgbHex(static_cast<uint32_t>(n));
  }
  // The seed defaults to 1 and is capped at 0x7FFFFFFF, so it fits uint32_t.
  uint32_t Seed() const { return static_cast<uint32_t>(Int("seed", 1, 0, 0x7FFFFFFF)); }

 private:
  const PictureRequest& r_;
};
