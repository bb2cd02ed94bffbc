// Live-tweakable constants: re-reading the source files of the tweakable expressions (written
// with the macros of ModValMacros.h) and storing the literals now written there in the holders
// the running program reads.
#pragma once

#include "duzeze/appframework/app/ModValFile.h"
#include "duzeze/appframework/app/ModValHolder.h"
#include "duzeze/appframework/app/ModValRecord.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Kit {

// The program-wide tweak tables.
struct ModValTables
{
    // Source files by name.
    std::map<std::string, ModValFile> files;
    // Named integer constants the integer parser looks identifiers up in (nothing fills it).
    std::map<std::string, int32_t> constants;
    // The newest source-file time seen (nanoseconds since 1970); 0 until the first request.
    int64_t newestFileTime = 0;
    // Every holder made by a binding; they live as long as the tables.
    std::vector<std::unique_ptr<ModValHolder>> holders;
    // The records those holders belong to.
    std::vector<ModValRecord*> boundRecords;
};

ModValTables& GetModValTables();
std::map<std::string, ModValFile>& GetModValFiles();

// The request (a debug key): re-reads every active source file; true when one was newer than the
// newest time known. Problems are shown in message boxes and end the request with false; values
// stored before an error stay. Main thread only.
bool ReparseModVals();

// Binds a record: marks its file active and gives it a new holder.
void ModValBind(ModValRecord* record);
ModValHolder* ModValCreateHolder(ModValRecord* record);
// Enters the record as its file's entry of its id (what the first request does for every record
// the program holds).
void ModValRegister(ModValRecord* record);
// Registers every record the program's tweakable expressions placed in the program.
void ModValCollectRecords();

// Literal readers over the text after a '('.
// A double-quoted text with the escapes \" \\ \n \t; blanks after it are skipped, then anything may follow.
bool ModValParseString(const char* text, std::string& value);
// A named constant, or an optional '-' and decimal digits or "0x"/"0X" and hexadecimal digits,
// followed directly by ')'. Else 0 and false.
bool ModValParseInt(const char* text, int32_t& value);
// An optional '-', digits, optionally '.' and digits, then ")" or "f)". Else 0.0 and false.
bool ModValParseDouble(const char* text, double& value);

// What a tweakable expression evaluates to: binds the record on first use, then the holder's value
// once a reparse has stored one, else the constant written in the source.
int32_t ModValValue(ModValRecord& record, int value);
double ModValValue(ModValRecord& record, double value);
float ModValValue(ModValRecord& record, float value);
const char* ModValValue(ModValRecord& record, const char* value);

namespace detail {
// Empties the tables (holders included), unbinds every bound record (they must still exist) and
// forgets the newest time.
void ResetModVals();
} // namespace detail

} // namespace Kit
