#include "tavro/WaveChecker.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <string>
#include <vector>

namespace {

// A board drawn as text: '.' passable, '#' blocked, an upper-case letter an item on a blocked cell
// (one item per letter), '@' the start on a passable cell, a lower-case letter the start on a
// blocked cell under the item of that letter.
class TextBoard : public Kit::IWaveBoard
{
public:
    struct Item : Kit::IWaveItem
    {
        Item(char name, std::string* log) : name(name), log(log) {}
        void OnWaveReached(bool reached) override { *log += reached ? name : '-'; }
        char name;
        std::string* log;
    };

    explicit TextBoard(std::vector<std::string> rows) : rows(std::move(rows))
    {
        for (int r = 0; r < Rows(); ++r)
            for (int c = 0; c < Columns(); ++c) {
                const char ch = At(r, c);
                if (ch == '@' || std::islower(static_cast<unsigned char>(ch))) startRow = r, startColumn = c;
                if (const char name = ItemName(ch); name && !items.count(name)) items.emplace(name, Item(name, &told));
            }
    }
    int Rows() const { return int(rows.size()); }
    int Columns() const { return int(rows[0].size()); }
    char At(int r, int c) const { return rows[size_t(r)][size_t(c)]; }
    static char ItemName(char ch)
    {
        return std::isalpha(static_cast<unsigned char>(ch)) ? char(std::toupper(static_cast<unsigned char>(ch))) : 0;
    }

    void GetStartCell(int& row, int& column) override
    {
        row = startRow;
        column = startColumn;
    }
    bool IsPassable(int r, int c) override
    {
        const char ch = At(r, c);
        return ch == '.' || ch == '@';
    }
    bool IsBlocked(int r, int c) override { return !IsPassable(r, c); }
    Kit::IWaveItem* GetItemAt(int r, int c) override
    {
        auto it = items.find(ItemName(At(r, c)));
        return it == items.end() ? nullptr : &it->second;
    }

    // The reached cells as text: 'o' reached, the board's own character otherwise.
    std::vector<std::string> Reached(const Kit::WaveChecker& checker) const
    {
        std::vector<std::string> out = rows;
        for (int r = 0; r < Rows(); ++r)
            for (int c = 0; c < Columns(); ++c)
                if (checker.IsReached(r, c)) out[size_t(r)][size_t(c)] = 'o';
        return out;
    }

    std::vector<std::string> rows;
    int startRow = 0, startColumn = 0;
    std::map<char, Item> items;
    std::string told; // letters of the items told, in order
};

struct WaveCase
{
    const char* what;
    std::vector<std::string> board;
    std::vector<std::string> reached;
    std::string told;
};

TEST(WaveChecker, FloodsTheSideNeighboursAndTellsTheItemsBeside)
{
    const WaveCase cases[] = {
        {"impassable start with an item: told once, nothing reached", {"...", ".a.", "..."}, {"...", ".a.", "..."}, "A"},
        {"1 x 1 passable grid", {"@"}, {"o"}, ""},
        {"item surrounded by four reached cells is told four times",
         {"...", ".A.", "@.."},
         {"ooo", "oAo", "ooo"},
         "AAAA"},
        {"items around the start are told left, up, right, down", {"#B#", "A@C", "#D#"}, {"#B#", "AoC", "#D#"}, "ABCD"},
        {"a corridor touching another only diagonally stays apart",
         {"@..#", "##.#", "###.", "###."},
         {"ooo#", "##o#", "###.", "###."},
         ""},
        {"blocked cells without items are silent", {"@.#", "###"}, {"oo#", "###"}, ""},
    };
    for (const WaveCase& c : cases) {
        SCOPED_TRACE(c.what);
        TextBoard board(c.board);
        Kit::WaveChecker checker;
        checker.Init(board.Rows(), board.Columns(), &board);
        checker.Run();
        EXPECT_EQ(c.reached, board.Reached(checker));
        EXPECT_EQ(c.told, board.told);
    }
}

TEST(WaveChecker, ItemsAreToldInWaveOrder)
{
    // Breadth-first from (2,1), neighbours left, up, right, down: the start looks right at C;
    // (1,1) looks right at B; (1,0) looks up and (0,1) left at A; (0,2) looks down at B.
    TextBoard board({"A..", "..B", ".@C"});
    Kit::WaveChecker checker;
    checker.Init(3, 3, &board);
    checker.Run();
    EXPECT_EQ("CBAAB", board.told);
}

TEST(WaveChecker, ASecondRunForgetsTheFirst)
{
    TextBoard board({"@..", "###"});
    Kit::WaveChecker checker;
    checker.Init(2, 3, &board);
    checker.Run();
    EXPECT_TRUE(checker.IsReached(0, 2));
    board.rows[0][1] = '#';
    checker.Run();
    EXPECT_EQ((std::vector<std::string>{"o#.", "###"}), board.Reached(checker));
}

TEST(WaveChecker, OutsideTheGrid)
{
    TextBoard board({"@A", ".."});
    Kit::WaveChecker checker;
    // Before Init: nothing to flood and nobody told.
    checker.Run();
    EXPECT_EQ("", board.told);

    checker.Init(2, 2, &board);
    checker.Run();
    EXPECT_EQ("AA", board.told);
    const std::pair<int, int> outside[] = {{-1, 0}, {0, -1}, {2, 0}, {0, 2}, {100, 100}};
    for (auto [r, c] : outside)
        EXPECT_FALSE(checker.IsReached(r, c)) << r << "," << c;

    // A start cell outside the grid (from level content): no write, nothing reached, nobody told.
    const std::pair<int, int> starts[] = {{-1, 0}, {0, 2}, {2, 1}, {0, -7}};
    for (auto [r, c] : starts) {
        board.told.clear();
        board.startRow = r;
        board.startColumn = c;
        checker.Run();
        EXPECT_EQ("", board.told);
        for (int row = 0; row < 2; ++row)
            for (int col = 0; col < 2; ++col)
                EXPECT_FALSE(checker.IsReached(row, col));
    }
}

} // namespace
