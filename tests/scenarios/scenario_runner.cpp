// Runs one scenario: a script in the headless game, and the lines its output must show.
//
//   scenario_runner TEST_PROGRAM SHIFTBOT CASE.script
//
// Directives, in comment lines of the script:
//   # args: --scene Probe --assets tests/scenarios/assets    more command-line settings
//   # exit: 2                                                the exit status (default 0)
//   # program: shiftbot                                      the real program, not the test copy
//   # output: plain                                          lines without a time prefix (--check)
// The run gets --headless --script CASE.script, a fresh --data-dir, --seed 1 and
// --now 2026-12-22T09:30:00+01:00, each unless the args give their own.
//
// CASE.expected lists lines that must appear in this order, with any others in between:
//   TEXT            a line equal to TEXT after its time prefix
//   re: REGEX       a line that REGEX (ECMAScript) matches whole, after its time prefix
//   t: LINE         a line equal to LINE, time prefix included
//   not: TEXT       no line equal to TEXT between the previous match and the next (or the end);
//                   "not: re: REGEX" for no line that REGEX matches
//   # comment       and blank lines are skipped
// Every output line must carry a time prefix ("12.345 "), and the times never go back.

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "testing/temp_dir.h"

namespace {

namespace fs = std::filesystem;

struct Directives {
  std::vector<std::string> args;
  int exit = 0;
  bool realProgram = false;
  bool plain = false;
};

struct Expectation {
  enum Kind { Exact, Regex, Timed, Absent } kind;
  std::string text;
  int line;
  bool regex = false;  // an Absent line given as a regular expression
};

struct OutputLine {
  std::string full;
  std::string body;  // after the time prefix
};

std::vector<std::string> ReadLines(const fs::path& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("can't read " + path.string());
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool StartsWith(const std::string& s, const std::string& prefix) {
  return s.compare(0, prefix.size(), prefix) == 0;
}

std::string Trim(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\r')) s.pop_back();
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  return s.substr(i);
}

Directives ReadDirectives(const fs::path& script) {
  Directives d;
  for (const std::string& line : ReadLines(script)) {
    if (StartsWith(line, "# args:")) {
      std::istringstream words(line.substr(7));
      for (std::string w; words >> w;) d.args.push_back(w);
    } else if (StartsWith(line, "# exit:")) {
      d.exit = std::stoi(line.substr(7));
    } else if (StartsWith(line, "# program:")) {
      d.realProgram = Trim(line.substr(10)) == "shiftbot";
    } else if (StartsWith(line, "# output:")) {
      d.plain = Trim(line.substr(9)) == "plain";
    }
  }
  return d;
}

std::vector<Expectation> ReadExpected(const fs::path& path) {
  std::vector<Expectation> out;
  int number = 0;
  for (const std::string& raw : ReadLines(path)) {
    ++number;
    const std::string line = Trim(raw);
    if (line.empty() || line[0] == '#') continue;
    if (StartsWith(line, "re:"))
      out.push_back({Expectation::Regex, Trim(line.substr(3)), number});
    else if (StartsWith(line, "t:"))
      out.push_back({Expectation::Timed, Trim(line.substr(2)), number});
    else if (StartsWith(line, "not:") && StartsWith(Trim(line.substr(4)), "re:"))
      out.push_back({Expectation::Absent, Trim(Trim(line.substr(4)).substr(3)), number, true});
    else if (StartsWith(line, "not:"))
      out.push_back({Expectation::Absent, Trim(line.substr(4)), number});
    else
      out.push_back({Expectation::Exact, line, number});
  }
  return out;
}

// Runs the program with its standard output captured; the exit status, or -1 if it died.
int Run(const std::vector<std::string>& argv, std::string& output) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) throw std::runtime_error("pipe failed");
  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    dup2(pipeFds[1], STDOUT_FILENO);
    close(pipeFds[0]);
    close(pipeFds[1]);
    std::freopen("/dev/null", "r", stdin);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    std::perror("exec");
    _exit(127);
  }
  close(pipeFds[1]);
  char buffer[4096];
  for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) output.append(buffer, n);
  close(pipeFds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  std::cerr << "the program was killed by signal " << WTERMSIG(status) << "\n";
  return -1;
}

bool HasOption(const std::vector<std::string>& args, const std::string& name) {
  for (const std::string& a : args)
    if (a == name) return true;
  return false;
}

// Splits off the time prefix; false if the line has none or its time went back.
bool SplitOutput(const std::string& output, bool plain, std::vector<OutputLine>& lines) {
  static const std::regex timed(R"((\d+\.\d{3}) (.*))");
  double last = 0.0;
  bool ok = true;
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    if (plain) {
      lines.push_back({line, line});
    } else if (std::regex_match(line, m, timed)) {
      const double t = std::stod(m[1]);
      if (t < last) {
        std::cerr << "time goes back: " << line << "\n";
        ok = false;
      }
      last = t;
      lines.push_back({line, m[2]});
    } else {
      std::cerr << "a line without a time prefix: " << line << "\n";
      ok = false;
    }
  }
  return ok;
}

bool Matches(const Expectation& e, const OutputLine& line) {
  switch (e.kind) {
    case Expectation::Absent:
      return e.regex ? std::regex_match(line.body, std::regex(e.text)) : line.body == e.text;
    case Expectation::Exact:
      return line.body == e.text;
    case Expectation::Timed:
      return line.full == e.text;
    case Expectation::Regex:
      return std::regex_match(line.body, std::regex(e.text));
  }
  return false;
}

bool Check(const std::vector<Expectation>& expected, const std::vector<OutputLine>& lines,
           const std::string& expectedFile) {
  std::size_t next = 0;  // the first output line not yet passed
  std::vector<const Expectation*> absent;
  for (const Expectation& e : expected) {
    if (e.kind == Expectation::Absent) {
      absent.push_back(&e);
      continue;
    }
    std::size_t i = next;
    while (i < lines.size() && !Matches(e, lines[i])) ++i;
    if (i == lines.size()) {
      std::cerr << expectedFile << ":" << e.line << ": no line after output line " << next
                << " matches: " << e.text << "\n";
      return false;
    }
    for (const Expectation* a : absent)
      for (std::size_t j = next; j < i; ++j)
        if (Matches(*a, lines[j])) {
          std::cerr << expectedFile << ":" << a->line << ": unwanted line " << j + 1 << ": "
                    << lines[j].full << "\n";
          return false;
        }
    absent.clear();
    next = i + 1;
  }
  for (const Expectation* a : absent)
    for (std::size_t j = next; j < lines.size(); ++j)
      if (Matches(*a, lines[j])) {
        std::cerr << expectedFile << ":" << a->line << ": unwanted line " << j + 1 << ": "
                  << lines[j].full << "\n";
        return false;
      }
  return true;
}

int RunScenario(const std::string& testProgram, const std::string& shiftbot,
                const fs::path& script) {
  const Directives d = ReadDirectives(script);
  fs::path expectedFile = script;
  expectedFile.replace_extension(".expected");
  const std::vector<Expectation> expected = ReadExpected(expectedFile);

  const sb::testing::TempDir temp("sb-scenario");
  const fs::path& dataDir = temp.path();
  std::vector<std::string> argv = {d.realProgram ? shiftbot : testProgram, "--headless", "--script",
                                   script.string()};
  if (!HasOption(d.args, "--data-dir")) argv.insert(argv.end(), {"--data-dir", dataDir.string()});
  if (!HasOption(d.args, "--seed")) argv.insert(argv.end(), {"--seed", "1"});
  if (!HasOption(d.args, "--now")) argv.insert(argv.end(), {"--now", "2026-12-22T09:30:00+01:00"});
  argv.insert(argv.end(), d.args.begin(), d.args.end());

  std::string output;
  const int status = Run(argv, output);

  std::vector<OutputLine> lines;
  bool ok = SplitOutput(output, d.plain, lines);
  if (status != d.exit) {
    std::cerr << "exit status " << status << ", expected " << d.exit << "\n";
    ok = false;
  }
  ok = Check(expected, lines, expectedFile.string()) && ok;
  if (!ok) {
    std::cerr << "command:";
    for (const std::string& a : argv) std::cerr << " " << a;
    std::cerr << "\noutput:\n" << output;
  }
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: scenario_runner TEST_PROGRAM SHIFTBOT CASE.script\n";
    return 2;
  }
  try {
    return RunScenario(argv[1], argv[2], argv[3]);
  } catch (const std::exception& e) {
    std::cerr << "scenario_runner: " << e.what() << "\n";
    return 1;
  }
}
