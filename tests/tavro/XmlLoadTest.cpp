// Content XML read through the pak layer: the same document packed and loose, and a missing file.
#include "tavro/XmlLoad.h"

#include "duzeze/appframework/files/PakArchive.h"
#include "duzeze/appframework/files/PakFile.h"
#include "duzeze/appframework/files/PakInterface.h"

#include "appframework/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Every node and attribute of a document, as text.
std::string Dump(const pugi::xml_document& document)
{
    std::ostringstream out;
    document.save(out, "", pugi::format_raw);
    return out.str();
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// A pak holding one file.
void WritePak(const std::string& path, const std::string& name, const std::string& data)
{
    testfiles::WritePak(path, {{name, testfiles::ToBytes(data), 0}});
}

class XmlLoad : public testing::Test
{
protected:
    std::string folder = "scratch_xmlload_" + std::to_string(::getpid());
    PakInterfaceBase* previous = GetSharedPakInterface();

    XmlLoad() { fs::create_directories(folder); }
    ~XmlLoad() override
    {
        SetSharedPakInterface(previous);
        fs::remove_all(folder);
    }
};

const char* const kDocument =
    "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<root a=\"1\"><!-- note --><item name=\"\xD0\xB4\xD0\xBE\xD0\xBC\">text &amp; more</item>"
    "<empty/></root>\n";

TEST_F(XmlLoad, PackedAndLooseFilesGiveTheSameDocument)
{
    const std::string loose = folder + "/res/xml/doc.xml";
    WriteFile(loose, kDocument);
    pugi::xml_document fromDisk;
    ASSERT_TRUE(Kit::LoadXmlDocument(fromDisk, loose));

    // The packed copy under the same name wins over a different loose file.
    PakInterface pak;
    SetSharedPakInterface(&pak);
    // Archives name their files with '\\' between the parts, as the pak builder writes them.
    std::string packedName = loose;
    for (char& c : packedName)
        if (c == '/') c = '\\';
    WritePak(folder + "/main.pak", packedName, kDocument);
    ASSERT_TRUE(pak.AddPakFile(folder + "/main.pak"));
    ASSERT_TRUE(pak.HasPackedFile(loose));
    WriteFile(loose, "<other/>");
    pugi::xml_document fromPak;
    const pugi::xml_parse_result result = Kit::LoadXmlDocument(fromPak, loose);
    ASSERT_TRUE(result) << result.description();
    EXPECT_EQ(Dump(fromPak), Dump(fromDisk));
    EXPECT_STREQ(fromPak.child("root").child("item").attribute("name").value(), "\xD0\xB4\xD0\xBE\xD0\xBC");
    EXPECT_STREQ(fromPak.child("root").child_value("item"), "text & more");
    // Default options: comments are not kept.
    EXPECT_EQ(fromPak.child("root").first_child().type(), pugi::node_element);
}

TEST_F(XmlLoad, AMissingFileIsReportedAsPugixmlDoes)
{
    pugi::xml_document document;
    document.append_child("stale");
    const pugi::xml_parse_result result = Kit::LoadXmlDocument(document, folder + "/res/xml/none.xml");
    EXPECT_FALSE(result);
    EXPECT_EQ(result.status, pugi::status_file_not_found);
    pugi::xml_parse_result reference;
    reference.status = pugi::status_file_not_found;
    EXPECT_STREQ(result.description(), reference.description());
    EXPECT_TRUE(document.first_child().empty());
    EXPECT_EQ(Kit::XmlLoadErrorText("res/xml/none.xml", result), "res/xml/none.xml: file not found");
    // With the content's archive left out, the file would have come from it: the message says so.
    NoteArchiveLeftOut("main.pak was left out: its directory has no end mark");
    EXPECT_EQ(Kit::XmlLoadErrorText("res/xml/none.xml", result),
              "res/xml/none.xml: file not found (main.pak was left out: its directory has no end mark)");
    NoteArchiveLeftOut("");
    EXPECT_EQ(Kit::XmlLoadErrorText("res/xml/none.xml", result), "res/xml/none.xml: file not found");
}

// A file that is there but cannot be read as one (here a FIFO, which would never end) is an input
// error that names the file and why, not a missing file; an optional one is left out.
TEST_F(XmlLoad, AFileTheDiskLayerRefusesIsAnInputErrorWithTheReason)
{
    PakInterface pak;
    SetSharedPakInterface(&pak);
    const std::string path = folder + "/fifo.xml";
    ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
    ::alarm(20);
    pugi::xml_document document;
    const pugi::xml_parse_result result = Kit::LoadXmlDocument(document, path);
    EXPECT_EQ(result.status, pugi::status_io_error);
    EXPECT_EQ(Kit::XmlLoadErrorText(path, result), path + ": it is a FIFO, not a regular file");
    EXPECT_FALSE(Kit::LoadOptionalXmlDocument(document, path));
    ::alarm(0);
}

TEST_F(XmlLoad, ABrokenDocumentKeepsPugixmlsStatus)
{
    WriteFile(folder + "/bad.xml", "<root><open></root>");
    pugi::xml_document document;
    const pugi::xml_parse_result result = Kit::LoadXmlDocument(document, folder + "/bad.xml");
    EXPECT_EQ(result.status, pugi::status_end_element_mismatch);
}

} // namespace
