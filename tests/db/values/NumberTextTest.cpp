// The float field's text and the number format under whatever C locale the process has: the
// host's own, which the plug-in never changes and never relies on.

#include <gtest/gtest.h>

#include <cctype>
#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>

#include "plusitem/db/FloatText.h"
#include "plusitem/db/FormatSettings.h"

using plusitem::db::FloatText;
using plusitem::db::FormatSettings;

namespace {

// The process's C locale set for one test, and the environment's LC_ALL; both put back after.
class ProcessLocale {
  public:
    ProcessLocale(const char* process, const char* environment)
        : process_(std::setlocale(LC_ALL, nullptr)) {
        if (const char* was = std::getenv("LC_ALL")) {
            environment_ = was;
            hadEnvironment_ = true;
        }
        setenv("LC_ALL", environment, 1);
        set_ = std::setlocale(LC_ALL, process) != nullptr;
    }
    ~ProcessLocale() {
        std::setlocale(LC_ALL, process_.c_str());
        if (hadEnvironment_) {
            setenv("LC_ALL", environment_.c_str(), 1);
        } else {
            unsetenv("LC_ALL");
        }
    }
    ProcessLocale(const ProcessLocale&) = delete;
    ProcessLocale& operator=(const ProcessLocale&) = delete;
    bool set() const { return set_; }

  private:
    std::string process_;
    std::string environment_;
    bool hadEnvironment_ = false;
    bool set_ = false;
};

struct LocaleCase {
    const char* process;      // setlocale(LC_ALL, ...) as a host may have it
    const char* environment;  // the user's locale, LC_ALL in the environment
    char separator;           // what the number format takes from the user's locale
};

class NumberTextUnderLocale : public testing::TestWithParam<LocaleCase> {};

}  // namespace

TEST_P(NumberTextUnderLocale, FollowsTheUsersLocaleOnlyAndNeverTheProcesss) {
    const LocaleCase& c = GetParam();
    const ProcessLocale locale(c.process, c.environment);
    ASSERT_TRUE(locale.set()) << c.process
                              << " is not installed (scripts/install-deps.sh --tests makes it)";
    EXPECT_EQ(FormatSettings::fromSystem().decimalSeparator, c.separator);
    EXPECT_EQ(FloatText::format(1234.5, '.'), "1234.5");
    EXPECT_EQ(FloatText::format(1234.5, ','), "1234,5");
    EXPECT_EQ(FloatText::format(-0.25, ','), "-0,25");
    EXPECT_EQ(FloatText::format(1.5e20, '.'), "1.5E20");
    EXPECT_EQ(FloatText::parse("2.5", '.'), 2.5);
    EXPECT_EQ(FloatText::parse("2,5", ','), 2.5);
    EXPECT_EQ(FloatText::parse(" -1e-5 ", '.'), -1e-5);
    EXPECT_EQ(FloatText::parse("2,5", '.'), std::nullopt);
    EXPECT_EQ(FloatText::parse("2.5", ','), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Locales, NumberTextUnderLocale,
                         testing::Values(LocaleCase{"C", "C", '.'},
                                         LocaleCase{"C", "de_DE.UTF-8", ','},
                                         LocaleCase{"de_DE.UTF-8", "C", '.'},
                                         LocaleCase{"de_DE.UTF-8", "de_DE.UTF-8", ','},
                                         LocaleCase{"C.UTF-8", "de_DE.UTF-8", ','}),
                         [](const testing::TestParamInfo<LocaleCase>& info) {
                             std::string name = std::string(info.param.process) + "_user_" +
                                                info.param.environment;
                             for (char& ch : name) {
                                 ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             }
                             return name;
                         });
