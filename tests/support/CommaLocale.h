#pragma once

#include <clocale>
#include <locale>
#include <stdexcept>
#include <string>

namespace Testing {

// A decimal comma and a point for grouping, as many device languages write numbers.
struct CommaNumpunct : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

// Puts the process into a decimal-comma locale while it lives and restores the previous one.
// Cpp(): only the C++ global locale, through a custom facet (always possible).
// System(): a named system locale, through both std::locale::global and setlocale(LC_ALL); false when no such
// locale is installed.
class ScopedCommaLocale {
public:
    ScopedCommaLocale() : previousCpp(std::locale()), previousC(std::setlocale(LC_ALL, nullptr)) {}
    ~ScopedCommaLocale()
    {
        std::locale::global(previousCpp);
        std::setlocale(LC_ALL, previousC.c_str());
    }
    ScopedCommaLocale(const ScopedCommaLocale&) = delete;
    ScopedCommaLocale& operator=(const ScopedCommaLocale&) = delete;

    void Cpp() { std::locale::global(std::locale(std::locale::classic(), new CommaNumpunct)); }

    bool System()
    {
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "ru_RU.UTF-8",
                                 "it_IT.UTF-8", "es_ES.UTF-8", "nl_NL.UTF-8", "pt_BR.UTF-8", "de_DE"}) {
            try {
                std::locale named(name);
                if (std::use_facet<std::numpunct<char>>(named).decimal_point() != ',')
                    continue;
                std::locale::global(named);
                if (!std::setlocale(LC_ALL, name))
                    continue;
                return true;
            } catch (const std::runtime_error&) {
            }
        }
        return false;
    }

private:
    std::locale previousCpp;
    std::string previousC;
};

} // namespace Testing
