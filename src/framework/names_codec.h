#pragma once
// NamesCodec: the one place where the names of a database (channels,
// providers, satellites, favourite groups) turn from their stored bytes into
// text and back. The bytes are read in the character set the user chose
// (Latin-1 until a choice is made; the choice is kept in the profile and
// holds for every file). Views decode with Decode; dialogs encode what the
// user typed with EncodeTyped, which refuses, with a message, a character
// the set cannot hold and a name longer than its field's byte limit. A name
// the user did not edit is never encoded again: the caller keeps its bytes.

#include <QByteArray>
#include <QString>

#include <cstddef>

namespace framework {

enum class NameCharset {
    Latin1,
    Windows1252,
    Utf8,
    Iso8859_2,
    Iso8859_5,
    Iso8859_7,
    Iso8859_9,
    Windows1250,
    Windows1251,
};

class NamesCodec {
public:
    static constexpr int kCharsetCount = 9;

    static NameCharset Current();
    // Makes a set current and keeps it in the profile.
    static void SetCurrent(NameCharset charset);
    // The set the profile holds (Latin-1 when none or an unknown one).
    static void LoadStored();

    // Its name in menus and messages ("Latin-1", "UTF-8", "ISO-8859-2", ...).
    static QString Label(NameCharset charset);

    // The text of nLen bytes; a fixed field stops at its first zero byte.
    static QString Decode(const char* pBytes, size_t nLen);
    static QString Decode(const QByteArray& bytes)
    {
        return Decode(bytes.constData(), static_cast<size_t>(bytes.size()));
    }
    static QString DecodeField(const char* pField, size_t nFieldSize);

    // The bytes of a text in the current set. False when a character has
    // no byte there (or is a zero); *pBad then holds the first such character.
    static bool Encode(const QString& strText, QByteArray* pOut, QString* pBad = nullptr);
    static bool Encode(NameCharset charset, const QString& strText, QByteArray* pOut,
                       QString* pBad = nullptr);
    static QString Decode(NameCharset charset, const char* pBytes, size_t nLen);

    // Encode for a name the user typed: on failure the user is told why (a
    // character the set cannot hold, or more than nByteLimit bytes) and the
    // result is false.
    static bool EncodeTyped(const QString& strText, int nByteLimit, QByteArray* pOut);

    // Valid UTF-8. With bCutAtEnd a sequence cut short by the end of the
    // bytes counts as valid (a name that filled its field).
    static bool IsUtf8(const char* pBytes, size_t nLen, bool bCutAtEnd = false);
};

}  // namespace framework
