/*
 * Checks which addresses UrlOpener accepts and what it does with them in its two modes. Open runs
 * an address through the same rules as the static Check; a refusal is logged and returns false. An
 * accepted address becomes an output line in Report mode, or the argument of a new process in
 * Spawn mode. Spawned children have to be collected with WaitForChildren.
 */
#include "platform/services/url_opener.h"

#include <sys/wait.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "platform/core/log.h"
#include "testing/service_lines.h"
#include "testing/temp_dir.h"

namespace sb {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class UrlOpenerTest : public ::testing::Test {
 protected:
  UrlOpenerTest() { Log::SetConsoleEnabled(false); }
  ~UrlOpenerTest() override { Log::SetConsoleEnabled(true); }
  LogCapture log;
  testing::ServiceLines out;
};

TEST_F(UrlOpenerTest, ReportModeOpensWebAndMailAddressesAsLines) {
  UrlOpener urls(UrlOpenerDef{UrlMode::Report});
  urls.SetOutput(&out);
  EXPECT_TRUE(urls.Open("https://shiftbot.example/privacy"));
  // The scheme is matched without regard to case, and the address goes out exactly as it was
  // given.
  EXPECT_TRUE(urls.Open("HTTP://shiftbot.example/a?b=c&d=e#f"));
  EXPECT_TRUE(urls.Open("mailto:help@shiftbot.example?subject=Hi%20there"));
  EXPECT_THAT(out.lines, ElementsAre("url https://shiftbot.example/privacy",
                                     "url HTTP://shiftbot.example/a?b=c&d=e#f",
                                     "url mailto:help@shiftbot.example?subject=Hi%20there"));
}

TEST_F(UrlOpenerTest, RefusesOtherSchemesControlCharactersAndOverlongAddresses) {
  struct Case {
    std::string address;
    std::string reason;
  };
  // Each reason is a part of the text Check returns, which is empty for an accepted address. The
  // last address is 18 characters of prefix plus the maximum, so the prefix alone takes it over.
  const std::vector<Case> cases = {
      {"", "empty"},
      {"file:///etc/passwd", "only http, https and mailto"},
      {"javascript:alert(1)", "only http, https and mailto"},
      {"market://details?id=x", "only http, https and mailto"},
      {"-dangerous-option", "only http, https and mailto"},
      {"shiftbot.example", "only http, https and mailto"},
      {"https:", "no host"},
      {"https:///path", "no host"},
      {"mailto:", "no recipient"},
      {"https://a.example/\nsecond line", "control"},
      {"https://a.example/\x1b[31m", "control"},
      {"https://a.example/\x7f", "control"},
      {"https://a.example/with space", "space"},
      {"https://a.example/\xc3\xa9", "non-ASCII"},
      {"https://a.example/" + std::string(UrlOpener::kMaxLength, 'a'), "longer than 2048"},
  };
  UrlOpener urls(UrlOpenerDef{UrlMode::Report});
  urls.SetOutput(&out);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address.substr(0, 40));
    EXPECT_THAT(UrlOpener::Check(c.address), ::testing::HasSubstr(c.reason));
    EXPECT_FALSE(urls.Open(c.address));
  }
  EXPECT_THAT(out.lines, IsEmpty());
  // One log line for each refusal; Check by itself logs nothing.
  EXPECT_EQ(log.lines().size(), cases.size());
  // The refused text is logged on one line, its control bytes written out.
  EXPECT_TRUE(log.AnyContaining("https://a.example/\\x0Asecond line"));
  for (const LogCapture::Line& line : log.lines())
    EXPECT_EQ(line.text.find('\n'), std::string::npos);
}

TEST_F(UrlOpenerTest, SpawnsTheProgramWithTheAddressAsOneArgumentAndNoShell) {
  testing::TempDir dir;
  const std::filesystem::path marker = dir.path() / "shell-ran";
  // Through a shell the substitution would create the marker; as one argv entry it is text.
  const std::string address = "https://a.example/$(touch${IFS}" + marker.string() + ")`id`;x|y";
  // Without this the test could pass merely because the address was refused. ${IFS} stands in for
  // the blank, which Check would reject.
  ASSERT_EQ(UrlOpener::Check(address), "");
  UrlOpener urls(UrlOpenerDef{UrlMode::Spawn, "/bin/true"});
  EXPECT_TRUE(urls.Open(address));
  EXPECT_TRUE(urls.Open("mailto:a@b.example"));
  // These are raw wait statuses, so they are taken apart with the macros below. With all children
  // collected, waitpid returns -1; a child still running would give 0.
  const std::vector<int> exits = urls.WaitForChildren();
  ASSERT_EQ(exits.size(), 2u);
  for (int status : exits) {
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
  EXPECT_FALSE(std::filesystem::exists(marker));
  // Every child was reaped: none is left to wait for.
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
}

TEST_F(UrlOpenerTest, AMissingProgramIsAnErrorNotACrash) {
  UrlOpener urls(UrlOpenerDef{UrlMode::Spawn, "/nonexistent/sb-no-such-opener"});
  // The failed start is reported by Open itself, and no child remains to be waited for.
  EXPECT_FALSE(urls.Open("https://a.example/"));
  EXPECT_TRUE(log.AnyContaining("Could not start /nonexistent/sb-no-such-opener"));
  EXPECT_THAT(urls.WaitForChildren(), IsEmpty());
}

}  // namespace
}  // namespace sb
