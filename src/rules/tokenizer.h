#pragma once
// Walks a text token by token; a token ends at any character of the delimiter
// set. Typed reads convert the next token and fall back to a default when it
// holds no number; they move past the token either way. Numbers read as in the
// "C" locale whatever LC_NUMERIC says.
#include <cstddef>
#include <cstdint>
#include <string>

namespace velmora::rules {

class CTokenizer {
public:
    CTokenizer(std::string text, std::string delimiters);
    virtual ~CTokenizer();

    // The text from the position up to the next delimiter, which is consumed
    // and not returned; at the end of the text, the rest (empty when nothing is
    // left). Adjacent delimiters give empty tokens; a trailing delimiter gives
    // no token after it.
    virtual std::string NextToken();
    // With `quoted` clear, NextToken. With it set: the text between the next two
    // '"' (the rest of the text when the closing one is missing, empty when
    // there is no '"'), then the position moves past the next delimiter after
    // the closing quote, or to the end when there is none.
    virtual std::string NextTokenQuoted(bool quoted);

    virtual int32_t ReadInt(int32_t defaultValue);    // "%d"
    virtual int32_t ReadLong(int32_t defaultValue);   // "%ld" (32-bit)
    // The token with every ',' read as '.'.
    virtual float ReadFloat(float defaultValue);      // "%g"
    virtual double ReadDouble(double defaultValue);   // "%lg"
    // An integer (true when not zero), else "true" or "false" ignoring case,
    // else the default.
    virtual bool ReadBool(bool defaultValue);

    // The position has not reached the end of the text.
    virtual bool HasMore() const;
    // Replaces the delimiter set; the position stays.
    virtual void SetDelimiters(std::string delimiters);
    // Replaces the text and starts again at its beginning.
    virtual void SetText(std::string text);

private:
    std::string text_;
    std::string delimiters_;
    size_t position_ = 0;
};

}  // namespace velmora::rules
