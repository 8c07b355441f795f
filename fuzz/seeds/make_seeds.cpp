// Writes the seed inputs of every fuzz target into fuzz/corpus/<target>/,
// each laid out as its target reads its input: a short recording of what the
// engine stand-in sends for a few generated transactions of every kind, and
// the test fixtures (session file, log folder, rules). Run by hand when a
// target's input layout changes:  fuzz_make_seeds <source folder>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "formats/session_file.h"
#include "link/ipc_channel.h"
#include "message_plan.h"
#include "rules/rules_store.h"
#include "rules/settings_packet.h"
#include "session/head_text.h"
#include "traffic_generator.h"

using namespace velmora;
using namespace velmora::sim;

namespace {

// Root folder of every seed; main sets it to `<source folder>/fuzz/corpus` before any `Write`, and
// the temporary session file is also put here.
std::filesystem::path corpusRoot;

// Appends the low `bytes` bytes of `value`, low byte first; higher bytes are dropped, so `Put(in,
// 70000, 2)` writes 0x70 0x11 and reads back as 4464.
void Put(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(value >> (8 * i)));
}
// A 16-bit length, then the bytes; callers keep pieces at or under 0xFFFF bytes so the length
// matches what follows.
void PutPiece(std::string& out, std::string_view piece) {
    Put(out, static_cast<uint32_t>(piece.size()), 2);
    out += piece;
}
// A view of the buffer's bytes, valid only while `m` lives; `Record` copies it into a string
// before the buffer goes.
std::string_view Text(const link::MessageBuffer& m) {
    return {reinterpret_cast<const char*>(m.Data()), static_cast<size_t>(m.Size())};
}

// Creates the target's folder if needed and replaces any earlier seed file of the same name.
void Write(const std::string& target, const std::string& name, std::string_view bytes) {
    const std::filesystem::path folder = corpusRoot / target;
    std::filesystem::create_directories(folder);
    std::ofstream(folder / ("seed-" + name), std::ios::binary).write(bytes.data(), bytes.size());
}

// The whole file as raw bytes; a file that cannot be opened gives an empty string.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// One planned message and the channel it was sent on.
struct Recorded {
    EngineChannel Channel;
    std::string Bytes;
};

// The stand-in's messages for one generated transaction.
std::vector<Recorded> Record(const SourceTransaction& t, uint32_t id) {
    // `lastStart` is local, so each transaction's plan starts from 0, and it outlives the
    // `PlanTransaction` call that writes through the pointer.
    std::vector<Recorded> messages;
    int64_t lastStart = 0;
    PlanContext context;
    context.TransactionId = id;
    context.LastOutboundSendStart = &lastStart;
    PlanTransaction(t, context, [&](EngineChannel channel, link::MessageBuffer&& message) {
        messages.push_back({channel, std::string(Text(message))});
    });
    return messages;
}

// Two layouts of the same messages: for engine_messages a channel byte and the message as a piece;
// for packet_reassembly one slot per fragment. Messages over 0xFFFF bytes are left out of both,
// since a piece length has only 16 bits.
void EngineAndPacketSeeds(const std::vector<Recorded>& messages, const std::string& name) {
    std::string dispatch, packets;
    for (const Recorded& m : messages) {
        if (m.Bytes.size() > 0xFFFF) continue;
        dispatch.push_back(static_cast<char>(m.Channel));
        PutPiece(dispatch, m.Bytes);
        // Framed as a channel writes it: fragments of at most kMaxPayloadLength.
        const uint32_t count = std::max<uint32_t>(1, (m.Bytes.size() + link::kMaxPayloadLength - 1) /
                                                         link::kMaxPayloadLength);
        // `count` is the fragment count rounded up and at least 1, so an empty message still gets
        // one slot with a zero-length payload.
        for (uint32_t i = 0; i < count; ++i) {
            const std::string_view payload =
                std::string_view(m.Bytes).substr(i * link::kMaxPayloadLength, link::kMaxPayloadLength);
            // Four little-endian words, then the payload: the fragment index counting from 1, the
            // count, this payload's length and the whole message's size. Index 1 restarts assembly
            // and index == count delivers, as the reassembly target's rules play it.
            std::string slot;
            Put(slot, i + 1, 4);
            Put(slot, count, 4);
            Put(slot, static_cast<uint32_t>(payload.size()), 4);
            Put(slot, static_cast<uint32_t>(m.Bytes.size()), 4);
            slot += payload;
            // A repeat byte below 250 feeds the slot once.
            packets.push_back(0);
            PutPiece(packets, slot);
        }
    }
    Write("engine_messages", name, dispatch);
    Write("packet_reassembly", name, packets);
}

// Layout: the response head as a piece, a frame count byte, then per frame a flag byte (bit 0
// server side, bits 3 to 5 final, compress, masked), the opcode, the payload as a piece and a
// chunking byte.
void WebSocketSeed(const session::SessionItem& item, const std::string& name) {
    std::string in;
    PutPiece(in, item.Response.Header.substr(0, 4096));
    std::vector<std::pair<bool, const session::ContentBlock*>> frames;
    for (const auto& b : item.Request.Blocks) frames.push_back({false, &b});
    for (const auto& b : item.Response.Blocks) frames.push_back({true, &b});
    // Request blocks come first, and at most 23 frames are kept, so the count fits its byte.
    frames.resize(std::min<size_t>(frames.size(), 23));
    in.push_back(static_cast<char>(frames.size()));
    for (const auto& [server, b] : frames) {
        in.push_back(static_cast<char>(server | (b->Final << 3) | (b->Compress << 4) | (b->Masked << 5)));
        in.push_back(static_cast<char>(b->OpCode));
        PutPiece(in, std::string_view(reinterpret_cast<const char*>(b->Payload.get()), std::min(b->Length, 16384u)));
        in.push_back(2);  // cut into three chunks
    }
    Write("websocket_frames", name, in);
}

// Each event is cut into 700-byte chunks; an event with no data still gets one chunk through the
// `at == 0` test. For 1500 bytes the chunks start at 0, 700 and 1400, and only the last has bit 3
// (final) set because 1400 + 700 >= 1500.
void SseSeed(const session::SessionItem& item, const std::string& name) {
    std::string in;
    for (const session::SseEventRecord& e : item.Sse().SseEvents) {
        for (size_t at = 0; at < e.Data.size() || at == 0; at += 700) {
            const bool final = at + 700 >= e.Data.size();
            in.push_back(static_cast<char>((e.HasEventId << 1) | (e.HasEventType << 2) | (final << 3)));
            // `Number % 7 + 1` lies in 1 to 7, never 0.
            in.push_back(static_cast<char>(e.Number % 7 + 1));
            if (e.HasEventId) PutPiece(in, e.EventId.substr(0, 64));
            if (e.HasEventType) PutPiece(in, e.EventType.substr(0, 64));
            Put(in, static_cast<uint32_t>(at), 2);
            PutPiece(in, e.Data.substr(at, 700));
            in.push_back(1);
            if (final) break;
        }
    }
    Write("sse_chunks", name, in);
}

// The leading byte picks the input kind: 0 for file bytes (the fixture and a saved file), 1 for
// the saved session string. If the save to the temporary file fails, no full seed is written.
void SessionSeeds(std::vector<session::SessionItem*> items, const std::filesystem::path& source) {
    Write("session_file", "fixture-mixed", std::string(1, '\0') + ReadFile(source / "tests/formats_sessionfile/fixtures/mixed.xml"));
    Write("session_file", "generated-short", "\1" + formats::SaveSessionString(items));
    const std::filesystem::path full = corpusRoot / "full.tmp";
    if (formats::SaveSessionFile(items, full.string())) {
        Write("session_file", "generated-full", std::string(1, '\0') + ReadFile(full));
        std::filesystem::remove(full);
    }
}

// Matches the request_head layout: control byte 1 (secure, default part limits), pattern "host",
// start 0 and end 0xFFFF, then the head or the URL as the rest.
void RequestHeadSeed(const session::SessionItem& item, const std::string& name) {
    std::string in(1, '\1');
    PutPiece(in, "host");
    Put(in, 0, 2);
    Put(in, 0xFFFF, 2);
    Write("request_head", name + "-head", in + item.Request.Header);
    Write("request_head", name + "-url", in + item.Url);
}

// A WebSocket flag byte, five pieces and the body as the rest of the input.
void NameValueInput(const std::string& name, std::string_view requestHead, std::string_view responseHead,
                    std::string_view url, std::string_view method, std::string_view contentType, std::string_view body,
                    bool websocket) {
    std::string in(1, websocket ? '\1' : '\0');
    for (std::string_view piece : {requestHead, responseHead, url, method, contentType}) PutPiece(in, piece);
    Write("name_value_rows", name, in + std::string(body));
}

// The body joins every non-empty request block's payload in order.
void NameValueSeed(const session::SessionItem& item, const std::string& name) {
    std::string body;
    for (const session::ContentBlock& block : item.Request.Blocks) {
        if (block.Length != 0) body.append(reinterpret_cast<const char*>(block.Payload.get()), block.Length);
    }
    NameValueInput(name, item.Request.Header, item.Response.Header, item.Url,
                   session::SplitRequestLine(item.Request.Header),
                   session::GetHeaderValue(item.Request.Header, "content-type:"), body, item.IsWebsocket != 0);
}

void NameValueSeeds() {
    NameValueInput("cookies-form",
                   "POST /f?q=a%20b&x=1+2&y HTTP/1.1\r\nHost: h\r\ncookie: a=1; b=2&c\r\nCookie2: $Version=1\r\n\r\n",
                   "HTTP/1.1 200 OK\r\nSet-Cookie: id=7; Path=/; HttpOnly\r\nset-cookie2: t=%41; Max-Age=0\r\n\r\n",
                   "http://h/f?q=a%20b&x=1+2&y#top", "POST", "application/x-www-form-urlencoded; charset=utf-8",
                   "name=J%C3%B6rg&v=50%&z=%00&%41=%e9", false);
}

// The rules_document control byte: bit 0 reads a settings packet and bit 1 asks for the section
// check, so 2 is plain XML and 3 a packet with save flag 1, both checked.
void RulesSeeds() {
    rules::RulesStore store;
    store.HttpFilterRules.push_back({"no ads", 1, 1, 1, "*ads*", "firefox", "GET", "10.0.0.1"});
    store.AutoResponderRules.push_back({"stub", 1, 1, 0, "https://a.example/", "HTTP/1.1 200 OK\r\n", "{}", ""});
    const std::string xml = store.ToXmlString();
    Write("rules_document", "store", std::string(1, '\2') + xml);
    link::MessageBuffer packet;
    rules::BuildSettingsPacket(xml, 1, packet);
    Write("rules_document", "settings-packet", std::string(1, '\3') + std::string(Text(packet)));
}

// Each input has its index byte, a 16-bit word, both paths with their order swapped, then the
// details text.
void LogFolderSeeds() {
    const char* details[] = {
        "Url: https://a.example/upload\nStatus: HTTP/1.1 201 Created\nUser: bob\nApp: curl.exe x64\n"
        "IpAddr: 10.0.0.1\nIs64Bit: 1\nConnectionId: 4\nRequestRawSize: 70000\nResponseRawSize: 100000\n"
        "ResponseUnzipSize: 100000\nTimings: 100:110:200:210:300:400\n",
        "Url: https://g.example/s/M\r\nIsGrpc: 1\r\nGrpcService: s\r\nGrpcMethod: M\r\nGrpcStatus: 0\r\n"
        "StreamId: 3\r\nConnectionId: 9\r\nStatus: HTTP/2 200\r\nNegotiatedAlpn: h2\r\nRawSize: -5\r\n"
        "Comment: a\\\\b\\nc\\\r\nTimings: 150:151:x:153\n"};
    const char* paths[] = {"/logs/5-3-2024/11 AM/1/5_details.txt", "C:\\Logs\\12-31-2023\\12 pm\\0042\\40_DETAILS.TXT"};
    for (int i = 0; i < 2; ++i) {
        std::string in(1, static_cast<char>(i));
        Put(in, 70000, 2);
        PutPiece(in, paths[i]);
        PutPiece(in, paths[1 - i]);
        Write("log_folder", "fixture-" + std::to_string(i), in + details[i]);
    }
}

// A delimiter piece, the text piece, then nine fixed bytes.
void TokenizerSeeds() {
    const char* texts[][2] = {{",", "1,2.5,true,\"quoted, text\",,-7,0x10,1e400"},
                              {" :", "100:110 200:210 false \"a\" 3,5"}};
    for (int i = 0; i < 2; ++i) {
        std::string in;
        PutPiece(in, texts[i][0]);
        PutPiece(in, texts[i][1]);
        in += std::string("\x02\x03\x04\x05\x06\x01\x01\x00\x09", 9);
        Write("tokenizer", std::to_string(i), in);
    }
}

// Answers of the update check: the common form, a short one, one with blanks
// and a sign, one with a NUL.
void UpdateAnswerSeeds() {
    // The last answer is built with an explicit length of 17 so its embedded NUL stays in the
    // string.
    const std::string answers[] = {"755\r\n9.1.0.3\r\nhttps://site.example/download\r\n",
                                   "0\r\n\r\n\r\n", " \t+760xyz\r\n1.2.3.4\r\n\r\n\r\n",
                                   std::string("755\r\n9.0\0.0.0\r\n\r\n", 17)};
    for (size_t i = 0; i < std::size(answers); ++i) Write("update_answer", std::to_string(i), answers[i]);
}

}  // namespace

// Takes exactly one argument and exits with 2 otherwise.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <source folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path source = argv[1];
    // Must be set before any seed is written.
    corpusRoot = source / "fuzz/corpus";

    GeneratorSettings settings;
    settings.Seed = 7;
    settings.Count = 24;
    settings.Rate = 0;
    settings.Sizes = SizeMix::Small;
    settings.NotifyPercent = 50;
    TrafficGenerator generator(settings);
    std::vector<Recorded> recording;
    std::vector<session::SessionItem*> items;
    std::vector<SourceTransaction> kept;
    int websockets = 0, streams = 0, heads = 0;
    // Runs until the generator returns nothing; `id` both numbers the transaction in its plan and
    // names its seeds.
    for (uint32_t id = 1; auto t = generator.Next(); ++id) {
        const std::vector<Recorded> messages = Record(*t, id);
        const std::string name = std::to_string(id);
        // Only the first eight transactions get seeds of their own, but every one goes into the
        // recording.
        if (id <= 8) EngineAndPacketSeeds(messages, name);
        recording.insert(recording.end(), messages.begin(), messages.end());
        // Post-increment lets through counts 0, 1 and 2, and short-circuit means a counter only
        // moves when the earlier tests pass, so three WebSocket and three SSE transactions
        // qualify.
        if (!t->Item->Request.Blocks.empty() && t->Item->IsWebsocket && websockets++ < 3) {
            WebSocketSeed(*t->Item, name);
        }
        if (!t->Item->Sse().SseEvents.empty() && streams++ < 3) SseSeed(*t->Item, name);
        if (heads++ < 4) {
            RequestHeadSeed(*t->Item, name);
            NameValueSeed(*t->Item, name);
        }
        // `items` holds raw pointers to items owned by the transactions moved into `kept`, which
        // stays alive until the session seeds are written.
        items.push_back(t->Item.get());
        kept.push_back(std::move(*t));
    }
    // The whole run as one more seed, with the same 0xFFFF limit per message.
    EngineAndPacketSeeds(recording, "recording");
    // The session seeds use at most the first 12 items.
    items.resize(std::min<size_t>(items.size(), 12));
    SessionSeeds(items, source);
    RulesSeeds();
    LogFolderSeeds();
    TokenizerSeeds();
    NameValueSeeds();
    UpdateAnswerSeeds();
    return 0;
}
