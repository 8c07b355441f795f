// The tokenizer over any text and delimiter set, driven by a sequence of
// reads, delimiter changes and new texts.
//
// Beyond surviving: a plain token holds no delimiter, a quoted one no quote,
// and either is a piece of the text; the position only moves forward (once
// at the end it stays there until the text is replaced), and a walk of plain
// tokens ends within one step per byte.
#include <string>

#include "fuzz_input.h"
#include "rules/tokenizer.h"

using namespace velmora::fuzz;
using namespace velmora::rules;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    std::string delimiters(in.PieceText(8));
    std::string text(in.PieceText(4096));
    CTokenizer tokenizer(text, delimiters);
    while (!in.Empty()) {
        // Once at the end, only a new text moves the position again.
        const bool ended = !tokenizer.HasMore();
        const uint8_t step = in.U8() % 10;
        switch (step) {
            case 0: {
                const std::string token = tokenizer.NextToken();
                FUZZ_CHECK(token.find_first_of(delimiters) == std::string::npos);
                FUZZ_CHECK(text.find(token) != std::string::npos);
                break;
            }
            case 1: {
                const bool quoted = in.Flag();
                const std::string token = tokenizer.NextTokenQuoted(quoted);
                FUZZ_CHECK(text.find(token) != std::string::npos);
                FUZZ_CHECK(quoted ? token.find('"') == std::string::npos
                                  : token.find_first_of(delimiters) == std::string::npos);
                break;
            }
            case 2: tokenizer.ReadInt(-1); break;
            case 3: tokenizer.ReadLong(-1); break;
            case 4: tokenizer.ReadFloat(-1.0f); break;
            case 5: tokenizer.ReadDouble(-1.0); break;
            case 6: tokenizer.ReadBool(in.Flag()); break;
            case 7:
                delimiters = in.PieceText(8);
                tokenizer.SetDelimiters(delimiters);
                break;
            case 8:
                text = in.PieceText(4096);
                tokenizer.SetText(text);
                break;
            case 9: {
                // The rest of the walk: at most one token per byte and one more.
                size_t steps = 0;
                while (tokenizer.HasMore()) {
                    FUZZ_CHECK(++steps <= text.size() + 1);
                    const std::string token = tokenizer.NextToken();
                    FUZZ_CHECK(token.find_first_of(delimiters) == std::string::npos);
                }
                FUZZ_CHECK(tokenizer.NextToken().empty());
                break;
            }
        }
        if (ended && step != 8) FUZZ_CHECK(!tokenizer.HasMore());
    }
    return 0;
}
