/*
 * Walks UTF-8 TeX source once and writes one token kind per byte, picking the branch by the byte
 * at i: comment, control sequence, math, or a single byte styled by itself. Each branch writes the
 * styles of what it consumes before moving i past it, and consumes at least one byte, so the loop
 * ends and no byte of styles is left unwritten. Only a command that KeyCommands::Find knows looks
 * further ahead, to mark its argument as Key. No state outlives a call; TeXTokenName just turns a
 * kind into its text.
 */
#include "TeXTokens.h"

#include "KeyCommands.h"

#include <cstring>

namespace {

// ASCII only, whatever the locale. Bytes from 0x80 up fail both ranges, so a Hangul character
// right after a command name ends that name.
bool isLetter(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

} // namespace

QString TeXTokenName(TeXToken token) {
    switch (token) {
    case TeXToken::Text:
        return QStringLiteral("Text");
    case TeXToken::Comment:
        return QStringLiteral("Comment");
    case TeXToken::ControlSequence:
        return QStringLiteral("ControlSequence");
    case TeXToken::Brace:
        return QStringLiteral("Brace");
    case TeXToken::Bracket:
        return QStringLiteral("Bracket");
    case TeXToken::MathMode:
        return QStringLiteral("MathMode");
    case TeXToken::Symbol:
        return QStringLiteral("Symbol");
    case TeXToken::Space:
        return QStringLiteral("Space");
    case TeXToken::Key:
        return QStringLiteral("Key");
    }
    // Reached only by a value outside the enumeration, such as a style byte cast to TeXToken. With
    // no default case above, compilers can warn when a new kind has no name here.
    return {};
}

void StyleTeX(const char* text, std::size_t length, std::uint8_t* styles) {
    // Half-open range: the byte at to is not written, so callers pass the index just after the
    // token.
    const auto put = [&](std::size_t from, std::size_t to, TeXToken kind) {
        for (std::size_t k = from; k < to; ++k)
            styles[k] = static_cast<std::uint8_t>(kind);
    };
    std::size_t i = 0;
    while (i < length) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '%') {
            std::size_t end = i;
            // Stops before the line break, which the next pass styles as Space.
            while (end < length && text[end] != '\n' && text[end] != '\r')
                ++end;
            put(i, end, TeXToken::Comment);
            i = end;
        } else if (c == '\\') {
            std::size_t end = i + 1;
            // The backslash and what follows it are taken together, which decides whether a later
            // "%" or "$" counts: in "\%" the percent sign is consumed here, while in "\\%" the
            // pair "\\" is consumed and "%" then starts a comment.
            if (end < length && isLetter(static_cast<unsigned char>(text[end]))) {
                while (end < length && isLetter(static_cast<unsigned char>(text[end])))
                    ++end;
            } else if (end < length && text[end] != '\n' && text[end] != '\r') {
                // One character, all of its UTF-8 bytes.
                ++end;
                // Continuation bytes have the form 10xxxxxx. A backslash before a three-byte
                // Hangul syllable thus gives a token of four bytes, and the next pass starts on a
                // whole character.
                while (end < length && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
                    ++end;
            }
            put(i, end, TeXToken::ControlSequence);
            // The name is passed without its backslash; its length is 0 when the backslash ends
            // the line or the text.
            const bool key = KeyCommands::Find(text + i + 1, end - i - 1) != nullptr;
            i = end;
            if (key) {
                // Blanks and an optional [...] on the same line, then the {...} argument.
                std::size_t at = i;
                while (at < length && (text[at] == ' ' || text[at] == '\t'))
                    ++at;
                if (at < length && text[at] == '[') {
                    while (at < length && text[at] != ']' && text[at] != '\n')
                        ++at;
                    if (at < length && text[at] == ']')
                        ++at;
                    while (at < length && (text[at] == ' ' || text[at] == '\t'))
                        ++at;
                }
                // Looking ahead moves only at and close. Without a "{" and its "}" on the line,
                // nothing has been styled yet and i still stands after the command name, so the
                // main loop handles the blanks and brackets as ordinary text.
                if (at < length && text[at] == '{') {
                    std::size_t close = at + 1;
                    while (close < length && text[close] != '}' && text[close] != '\n' &&
                           text[close] != '\r')
                        ++close;
                    if (close < length && text[close] == '}') {
                        // Options in brackets name things too (package options).
                        for (std::size_t k = i; k < at; ++k) {
                            const char b = text[k];
                            styles[k] =
                                static_cast<std::uint8_t>(b == '[' || b == ']' ? TeXToken::Bracket
                                                          : b == ' ' || b == '\t' ? TeXToken::Space
                                                                                  : TeXToken::Key);
                        }
                        styles[at] = static_cast<std::uint8_t>(TeXToken::Brace);
                        put(at + 1, close, TeXToken::Key);
                        styles[close] = static_cast<std::uint8_t>(TeXToken::Brace);
                        i = close + 1;
                    }
                }
            }
        } else if (c == '$') {
            // Math up to the closing dollar on the same line ($$ ... $$ too).
            std::size_t end = i + 1;
            // Remembered so that a second closing dollar is taken only after a double opening one:
            // "$x$$y$" is two formulas of three bytes each, "$$x$$" a single one of five.
            const bool display = end < length && text[end] == '$';
            if (display)
                ++end;
            while (end < length && text[end] != '$' && text[end] != '\n' && text[end] != '\r') {
                // Skips the escaped character, so the dollar of "\$" does not close the formula.
                if (text[end] == '\\' && end + 1 < length && text[end + 1] != '\n')
                    ++end;
                ++end;
            }
            if (end < length && text[end] == '$') {
                ++end;
                if (display && end < length && text[end] == '$')
                    ++end;
            }
            // Without a closing dollar, the rest of the line up to its break is MathMode.
            put(i, end, TeXToken::MathMode);
            i = end;
        } else {
            // Bytes of a multi-byte character are 0x80 or higher and match no case below, so
            // taking them one at a time still styles the whole character as Text.
            TeXToken kind = TeXToken::Text;
            switch (c) {
            case '{':
            case '}':
                kind = TeXToken::Brace;
                break;
            case '[':
            case ']':
                kind = TeXToken::Bracket;
                break;
            case '&':
            case '#':
            case '^':
            case '_':
            case '~':
                kind = TeXToken::Symbol;
                break;
            case ' ':
            case '\t':
            case '\n':
            case '\r':
                kind = TeXToken::Space;
                break;
            default:
                break;
            }
            styles[i++] = static_cast<std::uint8_t>(kind);
        }
    }
}
