/*
 * Derives display texts and tests from one transaction record: duration and throughput from its
 * timings, the gRPC test, protocol, status and caption texts for the grids, and the metadata-line
 * tests. The functions build on one another: a transaction caption joins the request summary and
 * the status text, each cut by Ellipsize. The status text adds the gRPC status text, which looks
 * codes up in the name table. Each entry point checks for a null transaction first.
 */
#include "session/transaction_texts.h"

#include <array>
#include <charconv>

#include "platform/ascii_case.h"
#include "platform/white_space.h"

namespace velmora::session {
using namespace velmora::platform;
using namespace velmora::link;


namespace {

// Case-insensitive substring tests, so "application/grpc-web" or "application/grpc+proto" also
// match, but only with exactly one space after "content-type:".
bool HasGrpcSign(const SessionItem& t) {
    constexpr std::string_view kGrpcContentType = "content-type: application/grpc";
    const GrpcCallFields& grpc = t.Grpc();
    return ContainsNoCase(t.Request.Header, kGrpcContentType) ||
           ContainsNoCase(t.Response.Header, kGrpcContentType) ||
           ContainsNoCase(grpc.ResponseMetadataRaw, "grpc-status:") ||
           ContainsNoCase(grpc.ResponseMetadataRaw, "grpc-message:") ||
           ContainsNoCase(grpc.TrailersRaw, "grpc-status:") || ContainsNoCase(grpc.TrailersRaw, "grpc-message:");
}

// Only positive counts count; a negative declared count is no evidence.
bool HasGrpcData(const SessionItem& t) {
    const GrpcCallFields& grpc = t.Grpc();
    return !grpc.GrpcEncoding.empty() || !grpc.GrpcAcceptEncoding.empty() || grpc.RequestGrpcMessageCount > 0 ||
           grpc.ResponseGrpcMessageCount > 0;
}

// A line (trailing CR ignored) with a non-blank character that is not ':'
// first.
bool HasMetadataLine(std::string_view metadata) {
    size_t lineStart = 0;
    // Using <= makes a final line with no newline get checked too; empty metadata is one empty
    // line and gives false. Example: ":authority: x\r\nuser-agent: y" fails on the first line and
    // succeeds on the second.
    while (lineStart <= metadata.size()) {
        size_t lineEnd = metadata.find('\n', lineStart);
        if (lineEnd == std::string_view::npos) lineEnd = metadata.size();
        std::string_view line = metadata.substr(lineStart, lineEnd - lineStart);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const size_t first = line.find_first_not_of(kCWhiteSpace);
        if (first != std::string_view::npos && line[first] != ':') return true;
        lineStart = lineEnd + 1;
    }
    return false;
}

// Indexed by status code: position 0 is OK, position 16 is UNAUTHENTICATED.
constexpr std::array<std::string_view, 17> kGrpcStatusNames{
    "OK",                 "CANCELLED",         "UNKNOWN",           "INVALID_ARGUMENT",
    "DEADLINE_EXCEEDED",  "NOT_FOUND",         "ALREADY_EXISTS",    "PERMISSION_DENIED",
    "RESOURCE_EXHAUSTED", "FAILED_PRECONDITION", "ABORTED",         "OUT_OF_RANGE",
    "UNIMPLEMENTED",      "INTERNAL",          "UNAVAILABLE",       "DATA_LOSS",
    "UNAUTHENTICATED",
};

}  // namespace

double SecondsBetween(int64_t from, int64_t to) {
    int64_t milliseconds = 0;
    // When to - from overflows 64 bits (from = INT64_MIN, to = 1), the difference is taken in
    // doubles instead. This loses precision but keeps a finite result.
    if (__builtin_sub_overflow(to, from, &milliseconds)) {
        return (static_cast<double>(to) - static_cast<double>(from)) / 1000.0;
    }
    return static_cast<double>(milliseconds) / 1000.0;
}

double GetDurationSeconds(const SessionItem* transaction) {
    // A receive end of 0 means the response has not finished. Example: sendStart 1000, recvEnd
    // 3500 gives 2.5.
    if (!transaction || transaction->Timings.recvEnd == 0) return 0;
    return SecondsBetween(transaction->Timings.sendStart, transaction->Timings.recvEnd);
}

double GetThroughput(const HttpTransaction* transaction) {
    const double seconds = GetDurationSeconds(transaction);
    // Only an exact zero skips the division. Example: a total of 5000 bytes over 2.5 seconds gives
    // 2000.
    if (seconds == 0) return 0;
    return static_cast<double>(transaction->GetTotalSize()) / seconds;
}

bool IsGrpcTransaction(const SessionItem* transaction) {
    if (!transaction) return false;
    const SessionItem& t = *transaction;
    const GrpcCallFields& grpc = t.Grpc();
    // Any one engine flag, named field or stored message is enough on its own. Otherwise a gRPC
    // sign must come with gRPC data, so a lone header is not enough.
    if (t.IsGrpc != 0 || !grpc.GrpcService.empty() || !grpc.GrpcMethod.empty() || !grpc.GrpcStatus.empty() ||
        !grpc.GrpcMessage.empty() || !grpc.RequestGrpcMessages.empty() || !grpc.ResponseGrpcMessages.empty()) {
        return true;
    }
    return HasGrpcSign(t) && HasGrpcData(t);
}

namespace {

std::string_view ProtocolVersionName(const SessionItem& transaction) {
    switch (transaction.ProtocolVersion) {
        case kProtocolHttp10: return "HTTP/1.0";
        case kProtocolHttp11: return "HTTP/1.1";
        case kProtocolHttp2: return "HTTP/2";
        case kProtocolHttp3: return "HTTP/3";
        default: return {};
    }
}

}  // namespace

std::string GetProtocolVersionText(const SessionItem* transaction) {
    if (!transaction) return {};
    return std::string(ProtocolVersionName(*transaction));
}

std::string NormalizeAlpn(std::string_view alpn) {
    std::string normal = AsciiLowerCopy(TrimWhiteSpace(alpn));
    // Example: " H2 " is trimmed and lower-cased to "h2", then becomes "http/2"; "HTTP/1.1" stays
    // "http/1.1".
    if (normal == "h2" || normal == "http/2.0") return "http/2";
    if (normal == "h3" || normal == "http/3.0") return "http/3";
    return normal;
}

bool AlpnEquals(std::string_view a, std::string_view b) { return NormalizeAlpn(a) == NormalizeAlpn(b); }

std::string_view GetProtocolTextView(const HttpTransaction* transaction, std::string& buffer) {
    if (!transaction) return {};
    // The version word comes first and ProtocolVersion is the fallback. Example: "HTTP/2" with
    // ALPN "h2" normalizes both to "http/2" and gives "HTTP/2"; "HTTP/1.1" with "h2" gives
    // "HTTP/1.1 (h2)".
    std::string_view version = TrimWhiteSpace(transaction->Version.Get());
    if (version.empty()) version = ProtocolVersionName(*transaction);
    const std::string_view alpn = TrimWhiteSpace(transaction->NegotiatedAlpn.Get());
    if (version.empty()) return alpn;
    if (alpn.empty() || AlpnEquals(version, alpn)) return version;
    buffer.assign(version).append(" (").append(alpn).append(")");
    return buffer;
}

std::string GetProtocolText(const HttpTransaction* transaction) {
    std::string buffer;
    const std::string_view text = GetProtocolTextView(transaction, buffer);
    // A view that points into the transaction's texts or a constant is copied; a view built in
    // buffer is already there.
    if (text.data() != buffer.data()) buffer.assign(text);
    return buffer;
}

std::string GetGrpcCallName(const SessionItem* transaction) {
    if (!IsGrpcTransaction(transaction)) return {};
    // Example: service "pkg.Svc" and method "Get" give "pkg.Svc/Get"; an empty service gives the
    // method alone.
    std::string service = TrimCopy(transaction->Grpc().GrpcService);
    const std::string method = TrimCopy(transaction->Grpc().GrpcMethod);
    if (service.empty()) return method;
    if (!method.empty()) service += '/' + method;
    return service;
}

std::string_view GetGrpcStatusName(int64_t code) {
    // The negative check comes before the unsigned cast, so -1 cannot wrap into a valid index.
    if (code < 0 || static_cast<uint64_t>(code) >= kGrpcStatusNames.size()) return {};
    return kGrpcStatusNames[static_cast<size_t>(code)];
}

std::string GetGrpcStatusText(std::string_view status) {
    const std::string_view trimmed = TrimWhiteSpace(status);
    // Anything but plain digits, such as "DEADLINE" or "-1", comes back only trimmed; empty stays
    // empty.
    if (trimmed.empty() || trimmed.find_first_not_of("0123456789") != std::string_view::npos) {
        return std::string(trimmed);
    }
    // Leading zeros carry no value; a run of digits too long for any integer
    // is shown as it stands.
    std::string_view digits = trimmed.substr(std::min(trimmed.find_first_not_of('0'), trimmed.size() - 1));
    uint64_t code = 0;
    // Example: a 25-digit code overflows uint64, from_chars reports an error, and the result is
    // "STATUS_" followed by those digits.
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), code);
    // All zeros: find_first_not_of gives npos and the min keeps the last "0", so "000" reaches
    // here as "0" and gives "OK"; "007" becomes "7".
    if (error != std::errc() || end != digits.data() + digits.size()) return "STATUS_" + std::string(digits);
    if (code == 0) return "OK";
    // Example: "14" gives "UNAVAILABLE (14)", while "17" goes on to "STATUS_17".
    if (code < kGrpcStatusNames.size()) {
        return std::string(GetGrpcStatusName(static_cast<int64_t>(code))) + " (" + std::to_string(code) + ")";
    }
    return "STATUS_" + std::to_string(code);
}

std::string GetStatusText(const SessionItem* transaction) {
    if (!transaction) return {};
    std::string status = TrimCopy(transaction->StatusCode);
    // Example: "200 OK" with gRPC status "14" gives "200 OK / gRPC UNAVAILABLE (14)".
    const std::string grpc = GetGrpcStatusText(transaction->Grpc().GrpcStatus);
    if (grpc.empty()) return status;
    if (status.empty()) return "gRPC " + grpc;
    return status += " / gRPC " + grpc;
}

std::string GetRequestSummary(const HttpTransaction* transaction) {
    if (!transaction) return {};
    std::string path = TrimCopy(transaction->UrlPath);
    // ExtraInfo is appended untrimmed, and only when it has a non-blank character.
    if (!TrimWhiteSpace(transaction->ExtraInfo).empty()) path += transaction->ExtraInfo;
    // The URL is returned untrimmed, but only when it is not blank.
    if (path.empty()) return TrimWhiteSpace(transaction->Url).empty() ? std::string() : transaction->Url;
    std::string method = TrimCopy(transaction->Method);
    if (method.empty()) return path;
    return method += ' ' + path;
}

std::string GetTransactionCaption(const HttpTransaction* transaction) {
    if (!transaction) return {};
    const std::string summary = GetRequestSummary(transaction);
    // Each part is cut separately, so a caption can reach twice kEllipsizeLength plus the arrow.
    std::string caption = Ellipsize(summary.empty() ? std::string_view("Request") : summary);
    const std::string status = GetStatusText(transaction);
    if (!status.empty()) caption += "  ->  " + Ellipsize(status);
    return caption;
}

std::string GetConnectionCaption(const HttpTransaction* transaction) {
    if (!transaction) return {};
    std::string protocol = GetProtocolVersionText(transaction);
    if (protocol.empty()) protocol = "HTTP";
    const std::string alpn = TrimCopy(transaction->NegotiatedAlpn);
    // AlpnEquals lower-cases "HTTP/2" to "http/2", matching "h2", so the ALPN is added only when
    // it names another protocol. The "HTTP" fallback matches nothing, giving "HTTP, h2".
    if (!alpn.empty() && !AlpnEquals(protocol, alpn)) protocol += ", " + alpn;
    std::string server = TrimCopy(transaction->ServerName);
    if (server.empty()) server = TrimCopy(transaction->IpAddr);

    // Example: connection 7 on HTTP/1.1 with ALPN "h2" gives "Connection #7  [HTTP/1.1, h2]".
    std::string caption = "Connection #" + std::to_string(transaction->ConnectionId) + "  [" + protocol + "]";
    if (!server.empty()) caption += "  " + server;
    return caption;
}

bool HasRequestMetadata(const SessionItem* transaction) {
    return transaction && HasMetadataLine(transaction->Grpc().RequestMetadataRaw);
}

bool HasResponseMetadata(const SessionItem* transaction) {
    return transaction && HasMetadataLine(transaction->Grpc().ResponseMetadataRaw);
}

std::string Ellipsize(std::string_view text) {
    // Counts bytes. Example: a 100-byte text keeps its first 93 bytes plus "...", 96 in all.
    if (text.size() <= kEllipsizeLength) return std::string(text);
    return std::string(text.substr(0, kEllipsizeKept)) + "...";
}

}  // namespace velmora::session
