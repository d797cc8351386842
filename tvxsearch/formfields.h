// The fields of a search form: a URL query string or a POST body in the
// application/x-www-form-urlencoded form.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>

namespace tvxsearch {

// Bounds on what a form may carry; a larger form is refused, not cut.
constexpr size_t kMaxFormBytes = 64 * 1024;
constexpr size_t kMaxFormFields = 100;

class FormFields {
public:
    // Adds the fields of `encoded` ("a=1&b=x%20y+z"): '+' is a space, %XX a byte; a name given
    // twice keeps its first value. False with `error` for a form over the bounds or a broken
    // escape ("%zz"); the fields read before stay.
    bool Parse(std::string_view encoded, std::string& error);

    // Adds one field already decoded, with the same bounds as Parse.
    bool Add(std::string name, std::string value, std::string& error);

    // The value of `name` (names are case-sensitive), or `fallback`.
    std::string Get(const std::string& name, const std::string& fallback = "") const;
    bool Has(const std::string& name) const { return fields_.count(name) != 0; }
    // True for "yes", "on", "true" and "1", in any case.
    bool IsOn(const std::string& name) const;
    // The number at the start of the value (decimal, or hexadecimal after "0x"), or `fallback`
    // when there is none; clamped to [low, high].
    long long Number(const std::string& name, long long fallback, long long low,
                     long long high) const;

    size_t Size() const { return fields_.size(); }

private:
    std::map<std::string, std::string> fields_;
    size_t bytes_ = 0;
};

}  // namespace tvxsearch
