/*
 * Builds the text the user sees from a driver error code and the server's message. Two codes get
 * fixed texts of their own. The others combine a table text with the server message, and fall back
 * to the previous error when both are empty.
 */
#include "plusitem/db/ErrorText.h"

#include <array>

#include "plusitem/db/Driver.h"

namespace plusitem::db {

namespace {

// Our own short texts for the driver codes; the two of 12 and 21 are the ones users know.
constexpr std::array<const char*, 26> kCodeTexts = {
    "",
    "[0x0001]: Insufficient memory for operation",
    "[0x0002]: Invalid field type",
    "[0x0003]: Invalid handle",
    "[0x0004]: Operation not supported",
    "[0x0005]: Invalid parameter",
    "[0x0006]: Invalid transaction isolation level",
    "[0x0007]: Invalid transaction",
    "[0x0008]: Value out of range",
    "[0x0009]: Parameter not set",
    "[0x000A]: End of data",
    "[0x000B]: Invalid precision",
    "[0x000C] Invalid Username/Password",
    "[0x000D]: Invalid length",
    "[0x000E]: Invalid character translation",
    "[0x000F]: Invalid transaction ID",
    "[0x0010]: Duplicate transaction ID",
    "[0x0011]: Driver restricted",
    "[0x0012]: Local transaction already active",
    "[0x0013]: Multiple transactions not enabled",
    "[0x0014]: Invalid time value",
    "[0x0015]: Connection failed",
    "[0x0016]: Driver initialization failed",
    "[0x0017]: Optimistic lock failed",
    "[0x0018]: Invalid reference",
    "[0x0019]: Invalid column",
};

}  // namespace

std::string driverCodeText(int code) {
    // A code out of range (0, negative, or 26 and above) gives an empty text, which
    // composeDriverError reads as "no table text".
    return code >= 1 && code <= 25 ? kCodeTexts[static_cast<size_t>(code)] : "";
}

std::string composeDriverError(int code, const std::string& serverMessage,
                               const std::string& previousError) {
    // For a time-out, the server message is placed inside a fixed text rather than given as a
    // prefix.
    if (code == driver_code::TimedOut) {
        // 資料庫在 %1 秒內沒有回應，已中斷連線。尚未存檔的修改仍保留。
        return "\xB8\xEA\xAE\xC6\xAE\x77\xA6\x62\x20" + serverMessage +
               "\x20\xAC\xED\xA4\xBA\xA8\x53\xA6\xB3\xA6\x5E\xC0\xB3\xA1\x41\xA4\x77\xA4\xA4\xC2"
               "\x5F\xB3\x73\xBD\x75\xA1\x43\xA9\x7C\xA5\xBC\xA6\x73\xC0\xC9\xAA\xBA\xAD\xD7\xA7"
               "\xEF\xA4\xB4\xAB\x4F\xAF\x64\xA1\x43";
    }
    if (code == driver_code::Cancelled) {
        // 已中斷與資料庫的連線。尚未存檔的修改仍保留。
        return "\xA4\x77\xA4\xA4\xC2\x5F\xBB\x50\xB8\xEA\xAE\xC6\xAE\x77\xAA\xBA\xB3\x73\xBD\x75"
               "\xA1"
               "\x43\xA9\x7C\xA5\xBC\xA6\x73\xC0\xC9\xAA\xBA\xAD\xD7\xA7\xEF\xA4\xB4\xAB\x4F\xAF"
               "\x64\xA1"
               "\x43";
    }
    // Example: code 5 with server message "m" gives "dbExpress Error: [0x0005]: Invalid
    // parameter", then CRLF, then "SQL Server Error: m". When only one part is non-empty, that
    // part alone is returned.
    const std::string codeText = driverCodeText(code);
    const std::string first = codeText.empty() ? "" : "dbExpress Error: " + codeText;
    const std::string second = serverMessage.empty() ? "" : "SQL Server Error: " + serverMessage;
    if (!first.empty() && !second.empty()) {
        return first + "\r\n" + second;
    }
    if (!first.empty() || !second.empty()) {
        return first + second;
    }
    // With neither part, an out-of-range code and an empty message repeat previousError. Only when
    // there is no previous error does the unknown-code text appear; for example, code 99 gives
    // "dbExpress Error: Unknown Error Code '99'".
    if (!previousError.empty()) {
        return previousError;
    }
    return "dbExpress Error: Unknown Error Code '" + std::to_string(code) + "'";
}

}  // namespace plusitem::db
