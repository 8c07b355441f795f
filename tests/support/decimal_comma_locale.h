#pragma once
// A decimal-comma LC_NUMERIC for tests of numbers that must not follow the
// locale (the GUI toolkit may set one).
#include <string>

#include "support/test_env.h"

namespace testsupport {

// Makes LC_NUMERIC a locale whose decimal separator is ',' for the life of the
// object: an installed one when there is any, else one generated with localedef
// into the test's private folder. Restores "C" afterwards.
class DecimalCommaLocale {
public:
    explicit DecimalCommaLocale(const TestEnvironment& env);
    ~DecimalCommaLocale();
    DecimalCommaLocale(const DecimalCommaLocale&) = delete;
    DecimalCommaLocale& operator=(const DecimalCommaLocale&) = delete;

    bool active() const { return active_; }
    const std::string& name() const { return name_; }

private:
    bool TrySet(const char* name);

    bool active_ = false;
    bool setLocPath_ = false;
    std::string name_;
};

}  // namespace testsupport
