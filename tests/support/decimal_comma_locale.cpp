/*
 * Sets LC_NUMERIC to the first installed German or French locale whose decimal point is a comma.
 * When none qualifies, it builds de_DE.UTF-8 with localedef into the test folder and points
 * LOCPATH there. The destructor restores "C".
 */
#include "support/decimal_comma_locale.h"

#include <clocale>
#include <cstdlib>

namespace testsupport {

DecimalCommaLocale::DecimalCommaLocale(const TestEnvironment& env) {
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "de_DE", "fr_FR"}) {
        if (TrySet(name)) return;
    }
    const std::string& folder = env.Root();
    const std::string command = "localedef -i de_DE -f UTF-8 '" + folder + "/de_DE.UTF-8' >/dev/null 2>&1";
    std::system(command.c_str());  // may warn and still build the locale: setlocale decides
    // LOCPATH makes setlocale search the test folder; the flag lets the destructor unset only what
    // it set.
    setenv("LOCPATH", folder.c_str(), 1);
    setLocPath_ = true;
    TrySet("de_DE.UTF-8");
}

DecimalCommaLocale::~DecimalCommaLocale() {
    std::setlocale(LC_NUMERIC, "C");
    if (setLocPath_) unsetenv("LOCPATH");
}

bool DecimalCommaLocale::TrySet(const char* name) {
    if (!std::setlocale(LC_NUMERIC, name)) return false;
    // A locale that loads but keeps '.' is undone and rejected, so active_ is set only for a
    // comma.
    if (std::string(std::localeconv()->decimal_point) != ",") {
        std::setlocale(LC_NUMERIC, "C");
        return false;
    }
    active_ = true;
    name_ = name;
    return true;
}

}  // namespace testsupport
