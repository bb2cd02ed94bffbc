// Free helpers for text, numbers, paths and files that the whole program shares.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>

// Operating-system family questions, kept for callers that branch on them. On this platform the
// answers are fixed: not the old 9x family, and version 5 or later.
bool IsWindows9x();
bool IsWindowsVersion5OrLater();

// The per-user data folder ("config.ini", profiles, scores and caches live there). Empty until
// set at start-up; the stored text ends with a separator ('/' is added when it has none).
std::string GetAppDataFolder();
void SetAppDataFolder(const std::string& path);

// Case mapping of program text (code page 1251) and of wide text; the length never changes.
std::string ToUpper(const std::string& text);
std::wstring ToUpper(const std::wstring& text);
std::string ToLower(const std::string& text);
std::wstring ToLower(const std::wstring& text);

// Program text to wide text and back. A wide character the code page lacks becomes '?'.
std::wstring ToWide(const std::string& text);
std::string ToNarrow(const std::wstring& text);
std::wstring CopyWide(const std::wstring& text);

// Without leading and trailing space characters (tab, line end, blank, no-break space...).
std::string Trim(const std::string& text);
std::wstring Trim(const std::wstring& text);

// Whole-text integer: optional leading '-', decimal digits, or hexadecimal after an 'x'/'X' at
// index 1 of the text while the value is still 0 ("0x1F", "-x1F"). Wraps silently on overflow.
// On failure value is 0 and the result false; an empty text fails, a lone '-' gives 0.
bool ParseInt(const std::string& text, int32_t& value);
bool ParseInt(const std::wstring& text, int32_t& value);
// Whole-text decimal with an optional '-' and one optional '.'; no exponent. On failure value is
// 0.0 and the result false. A lone '.' or '-' gives 0.
bool ParseDouble(const std::string& text, double& value);
bool ParseDouble(const std::wstring& text, double& value);

// 1234567 -> "1,234,567"; a negative number gives an empty text.
std::wstring FormatWithCommas(int32_t number);

// Folds a relative path onto a base folder ("..", ".", a leading separator for the root). A path
// with a drive letter is returned unchanged. The result uses '\' when either text has one.
std::string ResolveRelativePath(const std::string& path, const std::string& base);

// Removes a folder and everything in it (symbolic links are removed, never followed). True when
// everything was removed; false at once for a text shorter than 2 characters.
bool DeleteDirectoryTree(const std::string& folder);
// Creates every folder along the path and the path itself; errors are ignored.
void MakeDirectoryTree(const std::string& path);

// The name after the last '\' or '/', optionally without the text from its last '.'.
std::string GetFileName(const std::string& path, bool withoutExtension = false);
// The text before the last '\' or '/', with that separator when withSlash is set.
std::string GetFileDirectory(const std::string& path, bool withSlash = false);
std::string RemoveTrailingSlash(const std::string& path);
// Appends '\' (backslash set) or '/' unless the path is empty or already ends with a separator.
std::string AddTrailingSlash(const std::string& path, bool backslash = false);
// Last modification in seconds since 1970-01-01 00:00 UTC; 0 for a missing file.
int64_t GetFileDate(const std::string& path);

// printf-style formatting into a text of any length. Numbers follow the C locale.
// Narrow form: %s takes a narrow string, %S and %ls a wide one (converted to the code page).
// Wide form: %s and %ls take a wide string, %S and %hs a narrow one (converted from the code
// page); %c takes a wide character, %C and %hc a narrow one; %ld, %lu, %lx read 32-bit integers.
// %n is not supported (writes nothing).
std::string FormatStringV(const char* format, va_list args);
std::string FormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::wstring FormatStringV(const wchar_t* format, va_list args);
std::wstring FormatString(const wchar_t* format, ...);
// For texts from data files, which are never used as a format: the first "%d" becomes the
// number in decimal; every other character, '%' included, stays as written.
std::string SubstituteNumber(const std::string& text, int32_t value);
std::wstring SubstituteNumber(const std::wstring& text, int32_t value);

// Replaces the entities &lt; &amp; &gt; &quot; &apos; &nbsp; (a blank) &cr; (a line feed) &#xD;
// and &#xA;. An unknown name between '&' and ';' leaves only the '&'.
std::wstring DecodeXmlEntities(const std::wstring& text);

// Index of the first case-insensitive occurrence of needle in haystack, or -1. An empty haystack
// gives -1; an empty needle in a non-empty haystack gives 0.
int32_t StringFindNoCase(const std::string& haystack, const std::string& needle);
// Case-insensitive comparison of program text: <0, 0 or >0 like strcmp.
int StringCompareNoCase(const std::string& a, const std::string& b);
