/*
 * Tests a string-grid model of a three-column profile table (index, frequency, gain) and the free
 * functions that edit it: deleting, inserting and appending rows, removing empty rows, sorting by
 * a key column, and converting between float profile rows and cell texts. A fixture builds tables
 * with a header row and reads rows back, including rows still stored behind the row count after a
 * shrink. Many tests compare a fast path with a plain reference on fixed-seed random tables:
 * deleting row by row, a plain exchange sort, or cells typed as text. Other tests check the change
 * reports a viewer gets. The last two tests cover contents taken from a grid that share its
 * storage, and writing a whole column at once.
 */
#include "uStringgrid_VCL.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "editor_errors.h"
#include "number_text.h"

namespace {

using Row = std::array<std::u16string, 3>; // index, frequency, gain
using Rows = std::vector<Row>;
using ::testing::ElementsAre;

// Every digit is ASCII, so widening each char keeps the text; for example, 42 gives u"42".
std::u16string Num(unsigned long long value) {
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

// g++ 12 at -O3 warns falsely (-Wrestrict) where a literal is put before a temporary text.
std::u16string Prefixed(const char16_t* prefix, const std::u16string& text) {
    return std::u16string(prefix) + text;
}

// Fixture whose helpers are static, so tests can build several independent grids.
class TableTest : public ::testing::Test {
protected:
    // UserNotation is global state read by the conversions, and some tests set a comma or another
    // separator. Resetting it here and in TearDown keeps each test starting from, and leaving
    // behind, a point separator.
    void SetUp() override { UserNotation = NumberNotation{u'.'}; }
    void TearDown() override { UserNotation = NumberNotation{u'.'}; }

    // A profile table with the header row and the given data rows.
    static TStringGrid Table(const Rows& data) {
        // One row more than the data so that row 0 holds the header; three data rows give RowCount
        // 4, with data in rows 1 to 3. Cells take the column first, then the row.
        TStringGrid grid;
        grid.SetColCount(3);
        grid.SetRowCount(static_cast<int32_t>(data.size()) + 1);
        grid.SetCells(0, 0, u"Index");
        grid.SetCells(1, 0, u"f(Hz)");
        grid.SetCells(2, 0, u"Gain(dB)");
        for (std::size_t r = 0; r < data.size(); ++r) {
            for (int32_t c = 0; c < 3; ++c) {
                grid.SetCells(c, static_cast<int32_t>(r + 1), data[r][c]);
            }
        }
        return grid;
    }

    // Rows first..last as stored, also behind the row count.
    static Rows Stored(const TStringGrid& grid, int32_t first, int32_t last) {
        Rows rows;
        // Cells allows reading behind the row count, so texts kept after a shrink are visible
        // here, and rows never stored read as empty.
        for (int32_t r = first; r <= last; ++r) {
            rows.push_back({grid.Cells(0, r), grid.Cells(1, r), grid.Cells(2, r)});
        }
        return rows;
    }
    // With only the header row, first exceeds last and the result is empty.
    static Rows Data(const TStringGrid& grid) { return Stored(grid, 1, grid.RowCount() - 1); }
};

// ---- model ----

TEST_F(TableTest, TextsHiddenByShrinkingShowAgainWhenRowsAreAppended) {
    // Ten distinct rows whose index texts run from u"B" to u"K", each with its own frequency and
    // gain text.
    Rows ten;
    for (int i = 1; i <= 10; ++i) {
        const std::u16string n(1, static_cast<char16_t>(u'A' + i));
        ten.push_back({n, u"f" + n, u"g" + n});
    }
    TStringGrid grid = Table(ten);
    // Shrinking to 5 hides data rows 5 to 10 but keeps their texts stored.
    grid.SetRowCount(5);
    EXPECT_EQ(grid.RowCount(), 5);
    for (int i = 0; i < 3; ++i) {
        AppendGridRow(grid);
    }
    EXPECT_EQ(grid.RowCount(), 8);
    // The three appended rows expose the hidden texts of ten[4] to ten[6] instead of blank rows,
    // so the data equals the first seven rows.
    EXPECT_EQ(Data(grid), Rows(ten.begin(), ten.begin() + 7));

    // A negative count clamps to 1, the header alone; the next append shows row 1's old text
    // ten[0] again.
    grid.SetRowCount(-7);
    EXPECT_EQ(grid.RowCount(), 1);
    AppendGridRow(grid);
    EXPECT_EQ(Data(grid), Rows{ten[0]});
}

// A new grid has one fixed row, so row 0 cannot be selected at first.
TEST_F(TableTest, FixedRowDropsWhenTheRowCountReachesIt) {
    TStringGrid grid;
    EXPECT_EQ(grid.FixedRows(), 1);
    EXPECT_FALSE(grid.SelectCell(1, 0));
    // Once the row count reaches the fixed-row count, the fixed row is dropped, and growing again
    // does not bring it back.
    grid.SetRowCount(1);
    EXPECT_EQ(grid.FixedRows(), 0);
    grid.SetRowCount(4);
    EXPECT_EQ(grid.FixedRows(), 0);
    // Row 0 is now an ordinary row that can be selected and edited; column 0 stays fixed.
    EXPECT_TRUE(grid.SelectCell(2, 0));
    EXPECT_TRUE(grid.IsCellEditable(1, 0));
    EXPECT_FALSE(grid.SelectCell(0, 1)); // the fixed column
    // With RowCount 4, row 4 lies outside; the failed selections leave the current cell at (2,0).
    EXPECT_FALSE(grid.SelectCell(1, 4));
    EXPECT_EQ(grid.Col(), 2);
    EXPECT_EQ(grid.Row(), 0);
}

TEST_F(TableTest, OutOfGridAccessRaisesInsteadOfCorrupting) {
    // One data row gives RowCount 2 and ColCount 3.
    TStringGrid grid = Table({{u"1", u"10", u"0"}});
    // Reads beyond the ends give an empty text, but a negative index throws.
    EXPECT_EQ(grid.Cells(7, 900), u""); // reading behind the ends is allowed
    EXPECT_THROW(grid.Cells(-1, 0), std::out_of_range);
    // Writes, exchanges and moves must lie inside the current counts: column 3 and row 2 are one
    // past each end.
    EXPECT_THROW(grid.SetCells(3, 1, u"x"), std::out_of_range);
    EXPECT_THROW(grid.SetCells(1, 2, u"x"), std::out_of_range);
    EXPECT_THROW(grid.ExchangeRows(1, 2), std::out_of_range);
    EXPECT_THROW(grid.MoveRow(-1, 1), std::out_of_range);
}

// A shrink that leaves the current row outside moves it to the new last row and reports the move
// once, both to the selection handler and to viewers; a shrink that leaves it inside reports no
// move.
TEST_F(TableTest, CurrentCellFollowsAShrinkWithExactlyOneReport) {
    // Eight data rows give RowCount 9, and the current cell is put on row 7.
    TStringGrid grid = Table(Rows(8, {u"1", u"10", u"0"}));
    std::vector<std::pair<int32_t, int32_t>> selections;
    int moves = 0;
    grid.OnSelectCell = [&](int32_t c, int32_t r) { selections.emplace_back(c, r); };
    grid.OnChange = [&](const TGridChange& change) {
        moves += change.Kind == TGridChangeKind::CurrentCellMoved;
    };
    ASSERT_TRUE(grid.SelectCell(2, 7));
    // Clears the reports caused by the SelectCell above, so only the shrink's own reports are
    // counted.
    selections.clear();
    moves = 0;

    // Row 7 lies outside three rows, so the current cell moves to the new last row 2.
    grid.SetRowCount(3);
    EXPECT_THAT(selections, ElementsAre(std::pair{2, 2}));
    EXPECT_EQ(moves, 1);

    // These resizes and the delete all leave row 2 inside the table, so no further move is
    // reported.
    grid.SetRowCount(6);
    grid.SetRowCount(4);
    DeleteGridRow(1, grid);
    EXPECT_THAT(selections, ElementsAre(std::pair{2, 2}));
    EXPECT_EQ(moves, 1);
}

// A viewer that copies the texts only of what the reports name stays equal to the model through
// every operation, and reports stay inside the table as it stands.
TEST_F(TableTest, ReportsLetAViewerFollowEveryChange) {
    // The viewer mirrors the model from reports alone; the counts and current cell start from the
    // grid's own values.
    TStringGrid grid = Table({{u"1", u"300", u"1"}, {u"2", u"100", u"2"}, {u"3", u"", u""}});
    int32_t rowCount = grid.RowCount();
    std::vector<Row> view = Stored(grid, 0, rowCount - 1);
    int32_t col = grid.Col();
    int32_t row = grid.Row();
    int reports = 0;
    grid.OnChange = [&](const TGridChange& change) {
        ++reports;
        switch (change.Kind) {
        case TGridChangeKind::CurrentCellMoved:
            col = change.FirstCol;
            row = change.FirstRow;
            return;
        case TGridChangeKind::RowsInserted:
            // Inserted rows must start at the old row count and removed rows must end at the old
            // last row, so every operation reaches a viewer as tail growth or shrinkage plus
            // ranges of changed texts. An ASSERT failing in this void lambda returns from the
            // lambda only.
            ASSERT_EQ(change.FirstRow, rowCount);
            rowCount = change.LastRow + 1;
            break;
        case TGridChangeKind::RowsRemoved:
            ASSERT_EQ(change.LastRow, rowCount - 1);
            rowCount = change.FirstRow;
            break;
        case TGridChangeKind::CellsChanged:
        case TGridChangeKind::Layout:
            break;
        }
        ASSERT_EQ(rowCount, grid.RowCount());
        ASSERT_LE(0, change.FirstRow);
        ASSERT_LE(0, change.FirstCol);
        ASSERT_LT(change.LastCol, grid.ColCount());
        // Resizing drops removed tail rows, or adds empty rows that the copy below fills.
        view.resize(static_cast<std::size_t>(rowCount));
        // A removal names no rows left to copy.
        if (change.Kind == TGridChangeKind::RowsRemoved) {
            return;
        }
        ASSERT_LT(change.LastRow, rowCount);
        for (int32_t r = change.FirstRow; r <= change.LastRow; ++r) {
            for (int32_t c = change.FirstCol; c <= change.LastCol; ++c) {
                view[r][c] = grid.Cells(c, r);
            }
        }
    };
    // After each step the mirrored texts, row count and current cell must match the grid exactly.
    const auto expectInStep = [&](const char* step) {
        SCOPED_TRACE(step);
        EXPECT_EQ(rowCount, grid.RowCount());
        EXPECT_EQ(view, Stored(grid, 0, grid.RowCount() - 1));
        EXPECT_EQ(col, grid.Col());
        EXPECT_EQ(row, grid.Row());
    };

    grid.SetCells(2, 2, u"-4");
    expectInStep("edit");
    ASSERT_TRUE(grid.SelectCell(1, 3));
    InsertGridRow(2, grid);
    expectInStep("insert");
    DeleteGridRow(1, grid);
    expectInStep("delete");
    RemoveEmptyRows(grid);
    expectInStep("remove empty rows");
    SortGridRows(grid, 1, true);
    expectInStep("sort");
    AppendGridRow(grid);
    expectInStep("append");

    // A thousand equal rows, so the descending sort below runs on keys that are all equal.
    std::vector<std::vector<float>> many(1000, {50.0f, -1.5f});
    reports = 0;
    ProfileRowsToGrid(many, grid, 1, 2);
    expectInStep("profile rows");
    EXPECT_EQ(reports, 2); // rows inserted, then all their texts at once
    SortGridRows(grid, 1, false);
    expectInStep("sort of equal keys");
}

// ---- row operations ----

const Row kA{u"1", u"10", u"1.5"};
// kA to kC are ordered by index, frequency and gain, so each shift and swap is visible.
const Row kB{u"2", u"20", u"2.5"};
const Row kC{u"3", u"30", u"3.5"};
// The row InsertGridRow puts in: a star as index and two empty cells.
const Row kStar{u"*", u"", u""};

TEST_F(TableTest, DeleteGridRowShiftsTheRestAndLeavesTheLastRowBehind) {
    struct Case {
        int32_t position;
        Rows shown;       // data rows after the delete
        Rows afterAppend; // data rows after one AppendGridRow
    };
    // Deleting row 2 shifts row 3 up and lowers the count, but kC stays stored behind the end, so
    // an append shows it twice. Positions 0 (the header), 4 and -1 change nothing, and the append
    // then shows an empty row, since nothing was stored at row 4.
    const Case cases[] = {
        {3, {kA, kB}, {kA, kB, kC}},         {2, {kA, kC}, {kA, kC, kC}},
        {1, {kB, kC}, {kB, kC, kC}},         {0, {kA, kB, kC}, {kA, kB, kC, {}}},
        {4, {kA, kB, kC}, {kA, kB, kC, {}}}, {-1, {kA, kB, kC}, {kA, kB, kC, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        TStringGrid grid = Table({kA, kB, kC});
        DeleteGridRow(c.position, grid);
        EXPECT_EQ(Data(grid), c.shown);
        AppendGridRow(grid);
        EXPECT_EQ(Data(grid), c.afterAppend);
        // The header row is never touched.
        EXPECT_EQ(grid.Cells(0, 0), u"Index");
    }
}

TEST_F(TableTest, InsertGridRowClampsAndInsertsAnEmptyMarkedRow) {
    struct Case {
        int32_t position;
        Rows shown;
    };
    // Positions clamp to the data range: -5, 0 and 1 all insert before the first data row, and 3
    // and 9 both insert after the last.
    const Case cases[] = {
        {-5, {kStar, kA, kB}}, {0, {kStar, kA, kB}}, {1, {kStar, kA, kB}},
        {2, {kA, kStar, kB}},  {3, {kA, kB, kStar}}, {9, {kA, kB, kStar}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        TStringGrid grid = Table({kA, kB, kC});
        grid.SetRowCount(3); // kC stays stored behind the end and must not leak in
        InsertGridRow(c.position, grid);
        EXPECT_EQ(Data(grid), c.shown);
        EXPECT_EQ(grid.Cells(0, 0), u"Index");
    }
}

TEST_F(TableTest, RemoveEmptyRowsKeepsRowsWithATextOfTwoOrMoreCharacters) {
    struct Case {
        Row row;
        bool kept;
    };
    // A row counts as empty when each of its cells holds at most one UTF-16 unit. That covers
    // u"3", u"5" and u"8", but not u"12", two spaces, u"-3" or the emoji written as a surrogate
    // pair.
    const Case cases[] = {
        {{u"*", u"", u""}, false},         {{u"3", u"5", u"8"}, false}, {{u"", u"", u""}, false},
        {{u"12", u"", u""}, true},         {{u"", u"  ", u""}, true},   {{u"", u"", u"-3"}, true},
        {{u"", u"\U0001F600", u""}, true}, // two UTF-16 units
    };
    for (const Case& c : cases) {
        // The pointer difference gives the case's index for the failure message.
        SCOPED_TRACE(&c - cases);
        TStringGrid grid = Table({kA, c.row, kB});
        RemoveEmptyRows(grid);
        EXPECT_EQ(Data(grid), c.kept ? Rows({kA, c.row, kB}) : Rows({kA, kB}));
    }
}

TEST_F(TableTest, RemoveEmptyRowsNeverRemovesRowZero) {
    TStringGrid grid = Table({kStar, kA});
    // Clears the header texts so that row 0 meets the empty rule, and checks that it still stays.
    grid.SetCells(0, 0, u"");
    grid.SetCells(1, 0, u"");
    grid.SetCells(2, 0, u"");
    RemoveEmptyRows(grid);
    EXPECT_EQ(Stored(grid, 0, grid.RowCount() - 1), (Rows{{}, kA}));
}

// The one-pass removal leaves table, stored rows and current cell as deleting row by row would.
TEST_F(TableTest, RemoveEmptyRowsMatchesDeletingRowByRow) {
    // A fixed seed keeps the 300 random rounds reproducible.
    std::mt19937 random(7);
    const std::u16string pool[] = {u"", u"", u"*", u"5", u"12", u"  ", u"100"};
    for (int round = 0; round < 300; ++round) {
        // From zero to eleven data rows, with texts drawn from a pool weighted towards empty and
        // one-unit texts.
        Rows data(random() % 12);
        for (std::size_t r = 0; r < data.size(); ++r) {
            data[r] = {pool[random() % 7], pool[random() % 7], pool[random() % 7]};
            if (random() % 3 == 0) {
                // About a third of the rows get a two-unit index, such as u"ia", so they are kept
                // whatever else they hold.
                data[r][0] = Prefixed(u"i", std::u16string(1, static_cast<char16_t>(u'a' + r)));
            }
        }
        TStringGrid fast = Table(data);
        // The row may be 0, which SelectCell refuses while row 0 is fixed; the result is ignored
        // because both grids start from the same state anyway.
        const int32_t selectedRow = static_cast<int32_t>(random() % fast.RowCount());
        fast.SelectCell(1, selectedRow);
        TStringGrid slow = fast;
        const int32_t oldCount = fast.RowCount();

        RemoveEmptyRows(fast);
        // Reference: deletes empty rows past the header one at a time, keeping i after a delete
        // because the next row has shifted into it.
        for (int32_t i = 0; i < slow.RowCount();) {
            bool empty = true;
            for (int32_t c = 0; c < 3; ++c) {
                empty = empty && slow.Cells(c, i).size() <= 1;
            }
            if (empty && i > 0) {
                DeleteGridRow(i, slow);
            } else {
                ++i;
            }
        }
        ASSERT_EQ(fast.RowCount(), slow.RowCount()) << round;
        // Compared up to the old count, so the rows left stored behind the new end must match as
        // well.
        ASSERT_EQ(Stored(fast, 0, oldCount - 1), Stored(slow, 0, oldCount - 1)) << round;
        ASSERT_EQ(fast.Row(), slow.Row()) << round;
    }
}

// ---- values ----

TEST_F(TableTest, ProfileRowsToGridWritesGeneralTextsAndOnlyTheValueColumns) {
    // Five data rows against four profile rows.
    TStringGrid grid = Table({{u"7", u"old", u"old"}, kB, kC, kA, kB});
    // The second row's third value is ignored, the one-value row blanks its gain, and the empty
    // row blanks both. The index column keeps its old texts.
    ProfileRowsToGrid({{1000.0f, -3.3f}, {20.25f, 0.1f, 99.0f}, {31.5f}, {}}, grid, 1, 2);
    EXPECT_EQ(grid.RowCount(), 5);
    // Floats are written as the widened double with 15 significant digits, for example -3.3f as
    // -3.29999995231628. Whole values have no decimals, as with 1000.
    EXPECT_EQ(Data(grid), (Rows{{u"7", u"1000", u"-3.29999995231628"},
                                {u"2", u"20.25", u"0.100000001490116"},
                                {u"3", u"31.5", u""},
                                {u"1", u"", u""}}));
    EXPECT_EQ(grid.Cells(1, 5), u"20"); // hidden rows keep their texts

    // An empty profile leaves only the header row.
    ProfileRowsToGrid({}, grid, 1, 2);
    EXPECT_EQ(grid.RowCount(), 1);
    EXPECT_EQ(grid.Cells(1, 0), u"f(Hz)");
}

TEST_F(TableTest, CellToFloatRoundsToOneDecimalAndNeverRaises) {
    struct Case {
        std::u16string text;
        std::optional<float> value;
        double strict; // ignored where value is empty
    };
    // Rounded to one decimal: 0.05 gives 0.1. A comma is read as a separator even under point
    // notation, surrounding spaces are skipped, -0.04 gives zero, and 1e39 overflows to infinity.
    // Mixed separators, letters and empty texts are rejected.
    const Case cases[] = {
        {u"0.05", 0.1f, 0.1},          {u"1,25", 1.3f, 1.3},      {u" -0.04 ", 0.0f, 0.0},
        {u"1e39", INFINITY, INFINITY}, {u"abc", std::nullopt, 0}, {u"", std::nullopt, 0},
        {u"1.234,5", std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(&c - cases);
        EXPECT_EQ(CellToFloat(c.text), c.value);
        if (c.value) {
            // The strict form must give the double 0.1, not 0.1f widened, so it is compared
            // against double constants.
            EXPECT_EQ(CellToFloatStrict(c.text), c.strict); // 64 bits, not the float widened
        } else {
            try {
                CellToFloatStrict(c.text);
                ADD_FAILURE() << "no error";
            } catch (const ConvertError& e) {
                // The message names 'ERROR' rather than the bad text, and it is the same for every
                // case.
                EXPECT_STREQ(e.what(), "'ERROR' is not a valid floating point value");
            }
        }
    }
    // NaN never compares equal, so it is checked with isnan.
    EXPECT_TRUE(std::isnan(*CellToFloat(u"nan")));
}

TEST_F(TableTest, GridToProfileRowsGivesWholeFrequenciesAndOneDecimalGains) {
    std::vector<std::vector<float>> rows;
    TStringGrid grid =
        Table({{u"", u"31.5", u"-3.25"}, {u"", u"100.4", u"1,25"}, {u"", u" 2.5e3", u"-0.04"}});
    EXPECT_TRUE(GridToProfileRows(grid, 1, 2, rows));
    EXPECT_EQ(rows,
              (std::vector<std::vector<float>>{{32.0f, -3.3f}, {100.0f, 1.3f}, {2500.0f, 0.0f}}));
}

TEST_F(TableTest, GridToProfileRowsStopsAtTheFirstBadCell) {
    struct Case {
        Rows data;
        std::vector<std::vector<float>> rows;
    };
    // The vector is sized to the data rows, each row to two floats. The bad row keeps whichever of
    // its two cells was read (20 when the gain is empty, 2 when the frequency is bad), and every
    // later row is zero. A unit after the number makes the text bad.
    const Case cases[] = {
        {{{u"", u"10", u"1"}, {u"", u"20", u""}, {u"", u"30", u"3"}}, {{10, 1}, {20, 0}, {0, 0}}},
        {{{u"", u"10", u"1"}, {u"", u"x", u"2"}, {u"", u"30", u"3"}}, {{10, 1}, {0, 2}, {0, 0}}},
        {{{u"", u"10 Hz", u"1"}}, {{0, 1}}},
    };
    // Whatever rows the vector held before (Update / Sort hands over the profile's old ones).
    const std::vector<std::vector<float>> before[] = {{{5, 5}},
                                                      {{5, 5, 5}, {5}, {}, {5, 5}, {5, 5}}};
    for (const Case& c : cases) {
        for (const auto& old : before) {
            // Old contents of any shape must not change the result.
            std::vector<std::vector<float>> rows = old;
            EXPECT_FALSE(GridToProfileRows(Table(c.data), 1, 2, rows));
            EXPECT_EQ(rows, c.rows);
        }
    }
    std::vector<std::vector<float>> untouched{{5, 5}};
    // An empty table returns false and leaves the vector as it was.
    EXPECT_FALSE(GridToProfileRows(Table({}), 1, 2, untouched));
    EXPECT_EQ(untouched, (std::vector<std::vector<float>>{{5, 5}}));
}

TEST_F(TableTest, ValuesFollowTheUserNotation) {
    // Comma notation is used when writing, and a point is still accepted when reading.
    UserNotation = NumberNotation{u','};
    TStringGrid grid = Table({});
    ProfileRowsToGrid({{31.5f, -1.5f}, {40.0f, 0.25f}}, grid, 1, 2);
    EXPECT_EQ(Data(grid), (Rows{{u"", u"31,5", u"-1,5"}, {u"", u"40", u"0,25"}}));
    grid.SetCells(2, 2, u"0.25");
    std::vector<std::vector<float>> rows;
    EXPECT_TRUE(GridToProfileRows(grid, 1, 2, rows));
    // Frequency 31.5 reads back as 32, and the typed 0.25 as 0.3.
    EXPECT_EQ(rows, (std::vector<std::vector<float>>{{32.0f, -1.5f}, {40.0f, 0.3f}}));
}

// ---- sort ----

Rows Keyed(std::initializer_list<const char16_t*> keys) {
    Rows rows;
    for (const char16_t* key : keys) {
        // The index text records the starting position, such as u"#0" or u"#1", so the order after
        // a sort can be read from the index column.
        rows.push_back({Prefixed(u"#", Num(rows.size())), key, u"g"});
    }
    return rows;
}

TEST_F(TableTest, SortGridRowsFollowsTheExchangeSort) {
    struct Case {
        Rows data;
        bool ascending;
        std::vector<std::u16string> order; // index texts after the sort
    };
    // The exchange sort is not stable. For {2,2,1} ascending, row 1 swaps with row 3 and the two
    // 2s end reversed as #2,#1,#0. Keys 100.04 and 100.01 both round to 100, so they never swap.
    // NaN keys never compare greater or smaller, so {nan,2,1} gives #0,#2,#1. A single data row is
    // never read, so the bad key u"x" raises nothing.
    const Case cases[] = {
        {Keyed({u"2", u"2", u"1"}), true, {u"#2", u"#1", u"#0"}},
        {Keyed({u"100.04", u"100.01"}), true, {u"#0", u"#1"}},
        {Keyed({u"100.04", u"100.01"}), false, {u"#0", u"#1"}},
        {Keyed({u"30", u"-1", u"2,5", u"1e3"}), true, {u"#1", u"#2", u"#0", u"#3"}},
        {Keyed({u"30", u"-1", u"2,5", u"1e3"}), false, {u"#3", u"#0", u"#2", u"#1"}},
        {Keyed({u"nan", u"2", u"1"}), true, {u"#0", u"#2", u"#1"}},
        {Keyed({u"3", u"nan", u"1"}), true, {u"#2", u"#1", u"#0"}},
        {Keyed({u"inf", u"-inf", u"0"}), true, {u"#1", u"#2", u"#0"}},
        {Keyed({u"x"}), true, {u"#0"}}, // a single data row is never read
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(&c - cases);
        TStringGrid grid = Table(c.data);
        SortGridRows(grid, 1, c.ascending);
        std::vector<std::u16string> order;
        for (const Row& row : Data(grid)) {
            order.push_back(row[0]);
        }
        EXPECT_EQ(order, c.order);
        EXPECT_EQ(grid.Cells(1, 0), u"f(Hz)");
    }
}

TEST_F(TableTest, SortErrorKeepsTheExchangesMadeBeforeIt) {
    // Ascending keys 3, 1, empty, 0: row 1 first swaps with row 2, then the empty key in row 3
    // throws.
    TStringGrid grid = Table(Keyed({u"3", u"1", u"", u"0"}));
    try {
        SortGridRows(grid, 1, true);
        ADD_FAILURE() << "no error";
    } catch (const ConvertError& e) {
        EXPECT_STREQ(e.what(), "'ERROR' is not a valid floating point value");
    }
    // The swap made before the error stays in place.
    EXPECT_EQ(
        Data(grid),
        (Rows{{u"#1", u"1", u"g"}, {u"#0", u"3", u"g"}, {u"#2", u"", u"g"}, {u"#3", u"0", u"g"}}));
}

// The plain exchange sort, reading both keys anew at every comparison.
void PlainExchangeSort(TStringGrid& grid, int32_t keyCol, bool ascending) {
    // Each i from the first data row is compared with every later row, so a bad key throws at the
    // first comparison that reaches it.
    for (int32_t i = 1; i < grid.RowCount() - 1; ++i) {
        for (int32_t j = i + 1; j < grid.RowCount(); ++j) {
            const double a = CellToFloatStrict(grid.Cells(keyCol, i));
            const double b = CellToFloatStrict(grid.Cells(keyCol, j));
            if (ascending ? a > b : a < b) {
                grid.ExchangeRows(i, j);
            }
        }
    }
}

// Reduces a sort to u"sorted" or its error text, so two sorts can be compared on both success and
// message.
std::string Outcome(TStringGrid& grid, void (*sort)(TStringGrid&, int32_t, bool), bool ascending) {
    try {
        sort(grid, 1, ascending);
        return "sorted";
    } catch (const ConvertError& e) {
        return e.what();
    }
}

TEST_F(TableTest, SortGridRowsAgreesWithThePlainExchangeSortOnRandomTables) {
    std::mt19937 random(11);
    const std::vector<std::u16string> fewValues = {u"1",      u"2",  u"2.0", u"100.04",
                                                   u"100.01", u"-3", u"1,5", u"inf",
                                                   u"-inf",   u"0",  u"-0",  u"nan"};
    const std::vector<std::u16string> someInvalid = {u"1", u"2", u"3", u"",  u"abc",
                                                     u"4", u"5", u"6", u"7", u"8"};
    for (int round = 0; round < 3000; ++round) {
        // Up to 39 data rows; the round number picks one of five key shapes in turn.
        const std::size_t n = random() % 40;
        const int shape = round % 5;
        const auto key = [&](std::size_t r) -> std::u16string {
            switch (shape) {
            case 0: // distinct
                // The row number plus one decimal keeps keys distinct whatever is drawn.
                return Num(r) + u"." + Num(random() % 10);
            case 1:
                return fewValues[random() % fewValues.size()];
            case 2: // mostly distinct, some repeats, some NaN
                return random() % 8 == 0 ? u"NAN" : Num(random() % (n + 1));
            case 3:
                return someInvalid[random() % someInvalid.size()];
            default: // from the highest down, some NaN between, kept in that order
                return random() % 8 == 0 ? u"NAN" : Num(n - r);
            }
        };
        Rows data;
        for (std::size_t r = 0; r < n; ++r) {
            // The third column holds random number texts; it does not affect the sort and makes
            // each row's identity visible.
            data.push_back({Prefixed(u"#", Num(r)), key(r), Num(random())});
        }
        // Shape 4 keeps its presorted order; the others are shuffled with the same generator.
        if (shape != 4) {
            std::shuffle(data.begin(), data.end(), random);
        }
        const bool ascending = random() % 2 == 0;
        TStringGrid fast = Table(data);
        TStringGrid plain = Table(data);
        // The outcome and the resulting rows must both agree, including the partial order left
        // behind after an error.
        ASSERT_EQ(Outcome(fast, SortGridRows, ascending),
                  Outcome(plain, PlainExchangeSort, ascending))
            << round;
        ASSERT_EQ(Data(fast), Data(plain)) << round;
    }
}

// Numbers written by ProfileRowsToGrid keep their value beside the text; whatever the grid
// answers from the value must be what the text gives.

// Floats of every kind the general format treats apart.
std::vector<float> AwkwardFloats() {
    std::vector<float> values = {0.0f, -0.0f, 1.0f, 5.0f, 9.0f, 9.5f, 10.0f, -1.0f, 0.05f, 0.25f,
                                 -3.3f, 2.45f, 0.0001f, 1e-5f, 1e15f, 1e16f, 3.4e38f, 1e-45f, 31.5f,
                                 99.95f, 100.05f, 1e7f, 1.00000005e8f, INFINITY, -INFINITY,
                                 std::numeric_limits<float>::quiet_NaN(),
                                 // whole numbers around eight digits and 2^24
                                 9999999.0f, 12345678.0f, 16777215.0f, -16777215.0f, 16777216.0f,
                                 16777218.0f, 99999999.0f, 0.5f, 2.5f, -0.5f};
    // A fixed seed keeps the 900 random values reproducible, with magnitudes between 1e-8 and
    // 1e12.
    std::mt19937 random(3);
    std::uniform_real_distribution<float> exponent(-8, 12);
    for (int i = 0; i < 300; ++i) {
        const float magnitude = std::pow(10.0f, exponent(random));
        values.push_back(i % 2 ? magnitude : -magnitude);
        values.push_back(std::round(magnitude * 10) / 10); // one decimal, as the table reads back
        values.push_back(std::round(i % 2 ? magnitude : -magnitude)); // whole, as frequencies are
    }
    return values;
}

// Compares bit patterns, so 0.0 and -0.0 differ and a NaN matches only a NaN with identical bits,
// which == cannot tell.
bool SameBits(const std::vector<std::vector<float>>& a, const std::vector<std::vector<float>>& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].size() != b[i].size() ||
            !std::equal(a[i].begin(), a[i].end(), b[i].begin(), [](float x, float y) {
                return std::bit_cast<uint32_t>(x) == std::bit_cast<uint32_t>(y);
            })) {
            return false;
        }
    }
    return true;
}

TEST_F(TableTest, NumberCellsReadAsTheirTextsDo) {
    const std::vector<float> values = AwkwardFloats();
    std::vector<std::vector<float>> profile;
    for (std::size_t i = 0; i < values.size(); ++i) {
        // Each value is paired with the value from the opposite end, so every value appears in
        // both columns.
        profile.push_back({values[i], values[values.size() - 1 - i]});
    }
    struct Case {
        char16_t written; // separator when the numbers were written
        char16_t read;    // separator when the table is read
    };
    // Covers matching and swapped point and comma separators, and separators that are also an
    // exponent letter or a digit.
    for (const Case c : {Case{u'.', u'.'}, Case{u',', u','}, Case{u'.', u','}, Case{u',', u'.'},
                         Case{u'E', u'E'}, Case{u'7', u'7'}}) {
        // Every separator in these cases is ASCII, so narrowing to char is enough for the trace.
        SCOPED_TRACE(std::string(1, static_cast<char>(c.written)) + static_cast<char>(c.read));
        UserNotation = NumberNotation{c.written};
        TStringGrid numbers = Table({});
        ProfileRowsToGrid(profile, numbers, 1, 2);
        TStringGrid typed = Table({});
        ProfileRowsToGrid(profile, typed, 1, 2);
        for (int32_t r = 1; r < typed.RowCount(); ++r) {
            // Row numbers in the index column identify rows after a sort.
            typed.SetCells(0, r, Num(static_cast<unsigned long long>(r)));
            numbers.SetCells(0, r, Num(static_cast<unsigned long long>(r)));
            for (int32_t col = 1; col <= 2; ++col) {
                // Written and read as plain texts, unknown to the grid as numbers.
                const std::u16string text = typed.Cells(col, r);
                // Clearing first makes the following write a change of text, not the same text
                // written again.
                typed.SetCells(col, r, u"");
                typed.SetCells(col, r, text);
            }
        }
        // Only reading uses the second separator.
        UserNotation = NumberNotation{c.read};

        std::vector<std::vector<float>> fromNumbers;
        std::vector<std::vector<float>> fromTexts;
        EXPECT_EQ(GridToProfileRows(numbers, 1, 2, fromNumbers),
                  GridToProfileRows(typed, 1, 2, fromTexts));
        EXPECT_TRUE(SameBits(fromNumbers, fromTexts));

        for (const bool ascending : {true, false}) {
            TStringGrid sortedNumbers = numbers;
            TStringGrid sortedTexts = typed;
            ASSERT_EQ(Outcome(sortedNumbers, SortGridRows, ascending),
                      Outcome(sortedTexts, SortGridRows, ascending));
            ASSERT_EQ(Data(sortedNumbers), Data(sortedTexts));
        }
        for (int32_t r = 1; r < numbers.RowCount(); ++r) {
            const bool shortText = numbers.IsShortText(1, r); // before the text is written out
            // The number's short-text answer must match the rule RemoveEmptyRows applies to texts:
            // at most one UTF-16 unit.
            ASSERT_EQ(shortText, numbers.Cells(1, r).size() <= 1) << r;
        }
        EXPECT_EQ(Data(numbers), Data(typed));
    }
}

// Columns are read a piece of some thousand rows at a time: over several pieces, with rows out of
// their stored order and one typed text among the numbers, every row reads as its text does.
TEST_F(TableTest, LongColumnsReadAsTheirTextsDo) {
    std::vector<std::vector<float>> profile;
    for (int i = 0; i < 10'000; ++i) {
        // Since 7919 and 10000 share no factor, the frequencies are 20 to 10019, each once; gains
        // run from -12.0 to 12.0 in steps of 0.1.
        profile.push_back(
            {static_cast<float>((i * 7919) % 10'000 + 20), static_cast<float>(i % 241 - 120) / 10});
    }
    TStringGrid numbers = Table({});
    ProfileRowsToGrid(profile, numbers, 1, 2);
    // The exchange and the move put rows out of their stored order, and the typed gain sits among
    // the numbers.
    numbers.ExchangeRows(1, 9'999);
    numbers.MoveRow(2, 5'000);
    numbers.SetCells(2, 8'200, u"-3.25");
    TStringGrid typed = Table({});
    // The same texts written as plain text, with no number values behind them.
    typed.SetRowCount(numbers.RowCount());
    for (int32_t r = 1; r < numbers.RowCount(); ++r) {
        for (int32_t col = 1; col <= 2; ++col) {
            typed.SetCells(col, r, numbers.Cells(col, r));
        }
    }

    std::vector<std::vector<float>> fromNumbers;
    std::vector<std::vector<float>> fromTexts;
    ASSERT_TRUE(GridToProfileRows(numbers, 1, 2, fromNumbers));
    ASSERT_TRUE(GridToProfileRows(typed, 1, 2, fromTexts));
    EXPECT_TRUE(SameBits(fromNumbers, fromTexts));
    SortGridRows(numbers, 1, true);
    SortGridRows(typed, 1, true);
    EXPECT_EQ(Data(numbers), Data(typed));
}

// A number over a cell that already shows its text changes nothing a viewer sees, so nothing is
// reported; only the cells whose texts change are.
TEST_F(TableTest, ProfileRowsToGridReportsOnlyTextsThatChange) {
    // The existing texts are those the numbers below produce, with NaN written as u"NAN".
    TStringGrid grid = Table({{u"", u"20", u"-3.29999995231628"}, {u"", u"0", u"NAN"}, kA});
    std::vector<TGridChange> changes;
    grid.OnChange = [&](const TGridChange& change) { changes.push_back(change); };
    const auto cellsChanged = [&] {
        // Each report is recorded as first column, first row, last column, last row.
        std::vector<std::array<int32_t, 4>> ranges;
        for (const TGridChange& c : changes) {
            EXPECT_EQ(c.Kind, TGridChangeKind::CellsChanged);
            ranges.push_back({c.FirstCol, c.FirstRow, c.LastCol, c.LastRow});
        }
        changes.clear();
        return ranges;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    ProfileRowsToGrid({{20.0f, -3.3f}, {0.0f, nan}, {10.0f, 1.5f}}, grid, 1, 2);
    EXPECT_TRUE(cellsChanged().empty());
    // -0.0 and a negated NaN are expected to give the same texts, so still nothing is reported.
    ProfileRowsToGrid({{20.0f, -3.3f}, {-0.0f, -nan}, {10.0f, 1.5f}}, grid, 1, 2);
    EXPECT_TRUE(cellsChanged().empty());
    ProfileRowsToGrid({{20.0f, -3.3f}, {0.0f, 7.0f}, {10.0f, 1.5f}}, grid, 1, 2);
    EXPECT_THAT(cellsChanged(), ElementsAre(std::array<int32_t, 4>{2, 2, 2, 2}));
    ProfileRowsToGrid({{21.0f, -3.3f}, {0.0f, 7.0f}, {10.0f}}, grid, 1, 2);
    // Frequency 21 at (1,1) and the blanked gain at (2,3) arrive as one report spanning both
    // cells.
    EXPECT_THAT(cellsChanged(), ElementsAre(std::array<int32_t, 4>{1, 1, 2, 3}));
    EXPECT_EQ(Data(grid),
              (Rows{{u"", u"21", u"-3.29999995231628"}, {u"", u"0", u"7"}, {u"1", u"10", u""}}));
    grid.SetCells(1, 1, u"21"); // the same text typed over a number
    EXPECT_TRUE(cellsChanged().empty());
}

// Reading more cells, whose texts are written out as they are read, leaves earlier answers valid.
TEST_F(TableTest, TextsStayValidWhileOtherCellsAreRead) {
    TStringGrid grid = Table({});
    std::vector<std::vector<float>> rows;
    for (int i = 0; i < 5000; ++i) {
        rows.push_back({0.1f * static_cast<float>(i), -0.1f * static_cast<float>(i)});
    }
    ProfileRowsToGrid(rows, grid, 1, 2);
    // A reference into the grid, held while each later Cells call writes out another number's
    // text; row 2 holds 0.1f.
    const std::u16string& first = grid.Cells(1, 2);
    std::size_t length = 0;
    for (int32_t r = 1; r < grid.RowCount(); ++r) {
        length += grid.Cells(1, r).size() + grid.Cells(2, r).size();
    }
    EXPECT_GT(length, 0u);
    EXPECT_EQ(first, u"0.100000001490116");
}

// Keys already in order are never exchanged, also with equal and NaN keys among them.
TEST_F(TableTest, SortOfRowsInOrderLeavesThemAndReportsNothing) {
    struct Case {
        Rows data;
        bool ascending;
    };
    // Equal keys, NaN keys and u"1,0" equal to 1 never compare out of order, so no swap and no
    // report occurs.
    const Case cases[] = {
        {Keyed({u"1", u"1", u"2", u"3"}), true},
        {Keyed({u"nan", u"1", u"nan", u"1,0", u"5"}), true},
        {Keyed({u"5", u"nan", u"5", u"-inf"}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(&c - cases);
        TStringGrid grid = Table(c.data);
        int reports = 0;
        grid.OnChange = [&](const TGridChange&) { ++reports; };
        SortGridRows(grid, 1, c.ascending);
        EXPECT_EQ(Data(grid), c.data);
        EXPECT_EQ(reports, 0);
    }
}

} // namespace

namespace {

// Every stored text of the first `Rows` rows, hidden ones included, and the row count.
std::vector<std::u16string> AllTexts(const TStringGrid& Grid, int32_t Rows) {
    // The first element stores the row count as a single UTF-16 unit, which is enough for the
    // counts up to 12000 used here.
    std::vector<std::u16string> texts{std::u16string(1, static_cast<char16_t>(Grid.RowCount()))};
    for (int32_t r = 0; r < Rows; ++r) {
        for (int32_t c = 0; c < Grid.ColCount(); ++c) {
            texts.push_back(Grid.Cells(c, r));
        }
    }
    return texts;
}

} // namespace

// A content taken shares the grid's storage; the grid's later changes, in any of its blocks of
// rows, leave the content as it was, and swapping puts either back whole.
TEST(TableContent, AContentTakenStaysAsItWasWhileTheGridChangesAndSwapsBackWhole) {
    constexpr int32_t kRows = 10'000;
    TStringGrid grid;
    grid.SetColCount(3);
    grid.SetRowCount(kRows);
    for (int32_t r = 1; r < kRows; ++r) {
        // Numbers r/4 in column 1, with a point separator.
        grid.SetNumberCell(1, r, static_cast<float>(r) / 4, u'.');
        if (r % 7 == 0) {
            // Every seventh row also gets a two-unit text in column 2.
            grid.SetCells(2, r, std::u16string{u't', static_cast<char16_t>(u'a' + r % 26)});
        }
    }
    grid.SetRowCount(kRows - 100); // the last rows hidden
    (void)grid.Cells(1, 4500);     // a number's text written out by reading
    // Read 2000 rows past the stored ones, so growth in the grid shows up in later comparisons.
    const auto before = AllTexts(grid, kRows + 2000);
    TStringGrid::Content taken = grid.TakeContent();
    // Right after taking, the grid and the content are the same.
    EXPECT_TRUE(grid.SameContent(taken));

    // These changes touch early, late, hidden and new rows, and both columns.
    grid.SetCells(1, 5000, u"x");
    grid.SetNumberCell(2, 9000, 1.5f, u',');
    grid.ExchangeRows(1, kRows - 101);
    grid.SetRowCount(kRows + 2000);
    grid.SetCells(1, kRows + 1500, u"y");
    grid.SetCells(2, 14, u"");
    grid.ChangeNotation(1, 1, u'.', u',');
    // The copy is made before the next write, which it must not see.
    const TStringGrid copy = grid;
    grid.SetCells(0, 3, u"only in the grid");
    const auto after = AllTexts(grid, kRows + 2000);
    EXPECT_FALSE(grid.SameContent(taken));
    EXPECT_EQ(copy.Cells(0, 3), u"") << "a copy keeps what it had";

    // Swapping once restores the taken texts and row count; swapping again returns the changed
    // ones.
    grid.SwapContent(taken);
    EXPECT_EQ(AllTexts(grid, kRows + 2000), before);
    grid.SwapContent(taken);
    EXPECT_EQ(AllTexts(grid, kRows + 2000), after);

    // A notation change of the content taken shows when it is swapped in, hidden rows included.
    TStringGrid::ChangeNotation(taken, 1, 1, 1, u'.', u',');
    grid.SwapContent(taken);
    EXPECT_EQ(grid.Cells(1, 2), u"0,5");
    EXPECT_EQ(grid.Cells(1, kRows - 50), u"2487,5");
    EXPECT_EQ(grid.RowCount(), kRows - 100);
}

// Writing a column at once gives the texts, reports and told edits that writing it cell by cell
// gives, and copies no block of a content taken where no text changes.
TEST(TableContent, AColumnWrittenAtOnceIsTheColumnWrittenCellByCell) {
    constexpr int32_t kRows = 9'000;
    // Numbers in rows 1 to 8999, then a typed copy of a number's own text, another typed text of
    // it, a number with a comma separator, and a plain text.
    const auto start = [] {
        TStringGrid grid;
        grid.SetColCount(3);
        grid.SetRowCount(kRows);
        for (int32_t r = 1; r < kRows; ++r) {
            grid.SetNumberCell(1, r, static_cast<float>(r), u'.');
        }
        grid.SetCells(1, 3, u"3");   // typed: the number's own text
        grid.SetCells(1, 4, u"4.0"); // typed: another text of the number
        grid.SetNumberCell(1, 5, 5.0f, u',');
        grid.SetCells(1, 6, u"x");
        return grid;
    };
    std::vector<std::optional<float>> values(kRows - 2);
    for (std::size_t i = 0; i < values.size(); ++i) {
        const auto row = static_cast<float>(i + 1);
        // Covers rows 1 to 8998. Every thousandth row from 7 is cleared, rows from 5000 gain 0.5,
        // and the rest repeat their numbers.
        values[i] = i % 1000 == 7 ? std::nullopt : std::optional(row >= 5000 ? row + 0.5f : row);
    }
    struct Told {
        // Each edit records its A and B fields and the old cell's number flag, value, separator
        // and text.
        std::vector<std::tuple<int32_t, int32_t, bool, float, char16_t, std::u16string>> edits;
        std::vector<std::array<int32_t, 4>> changes;
    };
    const auto follow = [](TStringGrid& grid, Told& told) {
        grid.OnChange = [&told](const TGridChange& c) {
            // Recorded as first row, last row, first column, last column.
            told.changes.push_back({c.FirstRow, c.LastRow, c.FirstCol, c.LastCol});
        };
        return grid.Edits.Subscribe([&told](const TGridEdit& e) {
            told.edits.emplace_back(e.A, e.B, e.Old->IsNumber, e.Old->Number, e.Old->Separator,
                                    e.Old->Text);
        });
    };

    TStringGrid byCell = start();
    Told toldByCell;
    const auto byCellSub = follow(byCell, toldByCell);
    {
        // The per-cell writes run in one update scope, and their reports must equal those of the
        // single column write.
        TGridUpdateScope update(byCell);
        for (std::size_t i = 0; i < values.size(); ++i) {
            const auto row = static_cast<int32_t>(i + 1);
            if (values[i]) {
                byCell.SetNumberCell(1, row, *values[i], u'.');
            } else {
                byCell.SetCells(1, row, u"");
            }
        }
    }
    // Told cell by cell to a listener, and without one (no old texts taken, one range marked).
    for (const bool listened : {true, false}) {
        SCOPED_TRACE(listened ? "listened to" : "nobody listening");
        std::vector<std::optional<float>> written = values;
        TStringGrid atOnce = start();
        const TStringGrid::Content taken = atOnce.TakeContent();
        Told toldAtOnce;
        auto atOnceSub = follow(atOnce, toldAtOnce);
        // When muted, no edits are expected to reach the listener, while the change reports stay
        // the same.
        atOnceSub.Mute(!listened);
        atOnce.SetNumberCells(1, 1, written, u'.');

        EXPECT_EQ(AllTexts(atOnce, kRows), AllTexts(byCell, kRows));
        EXPECT_EQ(toldAtOnce.edits, listened ? toldByCell.edits : decltype(toldByCell.edits){});
        EXPECT_EQ(toldAtOnce.changes, toldByCell.changes);
        ASSERT_FALSE(toldByCell.edits.empty());
        EXPECT_FALSE(atOnce.SameContent(taken));
        // A fresh start() grid must still equal the content taken before the write.
        EXPECT_TRUE(start().SameContent(taken)) << "the content taken keeps the old texts";
        // Starting at row 3, the 8998 values would reach row 9000, one past the end.
        EXPECT_THROW(atOnce.SetNumberCells(1, 3, written, u'.'), std::out_of_range);

        // The same numbers again share every block with a content taken; one changed number
        // costs the copy of its block alone.
        const TStringGrid::Content again = atOnce.TakeContent();
        atOnce.SetNumberCells(1, 1, written, u'.');
        // Writing the same numbers again copies nothing held by the content taken.
        EXPECT_EQ(atOnce.HeldBytes(again), 0u);
        written.back() = 1.25f;
        atOnce.SetNumberCells(1, 1, written, u'.');
        EXPECT_GT(atOnce.HeldBytes(again), 0u);
        // A single changed number stays under the bound checked here, far below a copy of the
        // whole column.
        EXPECT_LT(atOnce.HeldBytes(again), 4096 * 16u + 4096);
    }
}
