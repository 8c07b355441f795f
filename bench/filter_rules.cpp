// Evaluating a saved HTTP filter rule over the captured sessions, as the main
// window does when it removes the sessions a new rule matches: sessions per
// second for an exact, a contains and a regular-expression URL rule, each
// prepared once per pass. Beside them the regular-expression rule evaluated
// call by call, once taking its pattern from the shared cache and once
// compiling it for every session, which is what preparing saves. Last, the
// slowest search a pattern that backtracks without end may cost over request
// heads of common sizes, beside its budget of about a millisecond.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "rules/rule_matching.h"

using namespace velmora::rules;
using namespace velmora::platform;

namespace {

constexpr size_t kSessions = 500'000;
constexpr size_t kCompilingSessions = 20'000;  // compiling per call is slow; fewer suffice

struct Session {
    std::string head;
    std::string app;
    std::string ip;
    bool secure;
};

std::vector<Session> MakeSessions() {
    const char* hosts[] = {"api.example.com", "www.example.com", "cdn.static-files.net",
                           "login.accounts.test", "telemetry.vendor.io", "img.photos.example"};
    const char* paths[] = {"/v1/items?id=", "/index.html?ref=", "/assets/app.js?v=",
                           "/oauth/token?state=", "/collect?seq=", "/thumbs/w320/"};
    const char* methods[] = {"GET", "GET", "POST", "GET", "PUT", "GET"};
    const char* apps[] = {"chrome.exe x64", "firefox.exe x64", "curl.exe x86", "updater.exe *32"};
    std::vector<Session> sessions;
    sessions.reserve(kSessions);
    for (size_t i = 0; i < kSessions; ++i) {
        const size_t h = i % std::size(hosts), p = (i / 7) % std::size(paths);
        std::string head = std::string(methods[p]) + " " + paths[p] + std::to_string(i % 1000) +
                           " HTTP/1.1\r\n";
        head += "Connection: keep-alive\r\n";
        head += "User-Agent: Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 Chrome/120.0\r\n";
        head += "Accept: */*\r\nAccept-Encoding: gzip, deflate, br\r\nAccept-Language: en-US,en;q=0.9\r\n";
        head += std::string("Host: ") + hosts[h] + "\r\n";
        head += "Cookie: sid=" + std::to_string(i * 2654435761u % 1000003) + "\r\n\r\n";
        sessions.push_back({std::move(head), apps[i % std::size(apps)],
                            "10.0." + std::to_string(i % 200) + "." + std::to_string(i % 250), i % 5 != 0});
    }
    return sessions;
}

UrlRule UrlRuleOf(MatchMode mode, const char* url) {
    UrlRule rule;
    rule.Name = "bench";
    rule.UrlMatch = static_cast<int32_t>(mode);
    rule.Url = url;
    return rule;
}

using Evaluate = std::function<FilterRuleResult(const Session&)>;

void Report(const char* what, const std::vector<Session>& sessions, size_t count, const Evaluate& evaluate) {
    size_t matched = 0;
    const auto start = std::chrono::steady_clock::now();
    for (size_t i = 0; i < count; ++i) {
        if (evaluate(sessions[i]) == FilterRuleResult::Match) ++matched;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%-52s %8zu sessions %8zu matched %12.0f sessions/s\n", what, count, matched, count / seconds);
}

}  // namespace

int main() {
    const std::vector<Session> sessions = MakeSessions();
    const UrlRule exact = UrlRuleOf(MatchMode::Exact, "https://api.example.com/v1/items?id=42");
    const UrlRule contains = UrlRuleOf(MatchMode::Contains, "/OAUTH/token");
    const UrlRule regex = UrlRuleOf(MatchMode::Regex, "^https://[a-z]+\\.example\\.com/v\\d+/items\\?id=\\d*7$");

    for (const auto& [what, rule] : {std::pair{"exact URL, prepared once per pass", &exact},
                                     std::pair{"contains URL, prepared once per pass", &contains},
                                     std::pair{"regex URL, prepared once per pass", &regex}}) {
        const PreparedFilterRule prepared(*rule);
        Report(what, sessions, sessions.size(), [&](const Session& s) {
            return prepared.Evaluate(s.head, s.app, s.secure, s.ip);
        });
    }
    Report("regex URL, call by call, cached pattern", sessions, sessions.size(), [&](const Session& s) {
        return EvaluateFilterRule(regex, s.head, s.app, s.secure, s.ip);
    });
    Report("regex URL, call by call, compiled per call", sessions, kCompilingSessions, [&](const Session& s) {
        return PreparedFilterRule(regex).Evaluate(s.head, s.app, s.secure, s.ip);
    });

    // A highlighting or filter pattern that backtracks without end over a
    // request head: each search gives up at its work limit.
    const CompiledRegex hostile("^([^!]+)+[!#]$");
    bool allWithin = true;
    for (size_t size : {size_t{256}, size_t{1024}, size_t{4096}}) {
        const std::string& base = sessions[0].head;
        std::string head;
        while (head.size() < size) head += base;
        head.resize(size);
        double slowest = 0;
        for (int run = 0; run < 50; ++run) {
            const auto start = std::chrono::steady_clock::now();
            const RegexSearchResult result = hostile.Find(head);
            slowest = std::max(slowest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            if (result != RegexSearchResult::LimitReached) allWithin = false;
        }
        const double budgetMs = 1.0;
        std::printf("hostile regex over a %5zu-byte head, slowest of 50   %8.3f ms (budget %.1f ms) %s\n", size, slowest,
                    budgetMs, slowest <= budgetMs && allWithin ? "pass" : "short");
    }
    return 0;
}
