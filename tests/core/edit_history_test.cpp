/*
 * Tests the undo and redo history of the editor form, and of TEditHistory used on its own.
 * Commands, typing and selections all go through Action, and form states are compared field by
 * field through FormState. The form tests share the global CurrentSoundProfil and UserNotation, so
 * the fixture resets both around each test, and code that runs two forms swaps the global profile
 * between them. Files writes every input the dialogs answer with into one temporary folder.
 * SmallHistory and bare TEditHistory objects test the step and byte limits, whole-table steps and
 * the saved mark, and RandomHistory checks random sequences against a model that replays the steps
 * in effect on a fresh form.
 */
#include "edit_history.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <deque>
#include <functional>
#include <new>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "main_f.h"
#include "number_text.h"
#include "test_support.h"
#include "text_utf.h"
#include "uStreamSoundProfil.h"

namespace {

namespace fs = std::filesystem;

// Rows compared, hidden ones included: the tables of these tests stay well below it.
constexpr int32_t kRowsCompared = 64;

// Everything a step restores, with the texts of hidden rows, bit for bit.
struct FormState {
    // Texts of the first kRowsCompared rows, row by row, with every column of each row, read even
    // where the row count hides them.
    std::vector<std::u16string> cells;
    // frowindex is the form's own row index, kept apart from the grid's current cell (col, row).
    int32_t rowCount = 0, col = 0, row = 0, frowindex = 0;
    std::u16string name, label;
    // Chart values are held as bit patterns, so that under the defaulted == NaN equals itself and
    // -0 differs from 0.
    std::vector<uint64_t> seriesX, seriesY;
    std::vector<uint32_t> freqs, gains;
    // Taken from the global CurrentSoundProfil, not from the form.
    std::u16string profileName;
    int32_t version = 0;
    std::vector<std::vector<uint32_t>> rows;
    bool numericOk = false;
    // Two states are equal only when every field is equal, so a difference in a hidden cell or in
    // one bit of a value counts.
    bool operator==(const FormState&) const = default;
};

// The readable part of a state, for failure messages.
void PrintTo(const FormState& s, std::ostream* os) {
    *os << "rows " << s.rowCount << ", cell (" << s.col << ", " << s.row << "), frowindex "
        << s.frowindex << ", name \"" << Utf16ToUtf8(s.name) << "\", label \""
        << Utf16ToUtf8(s.label) << "\", " << s.seriesX.size() << " chart points, " << s.freqs.size()
        << " points kept, profile \"" << Utf16ToUtf8(s.profileName) << "\" v" << s.version
        << " with " << s.rows.size() << " rows, ok " << s.numericOk << ", cells:";
    // Only filled cells are printed. The index splits into row i / 3 and column i % 3, which
    // matches StateOf's row-major order for a grid of three columns.
    for (std::size_t i = 0; i < s.cells.size(); ++i) {
        if (!s.cells[i].empty()) {
            *os << " [" << i / 3 << "," << i % 3 << "]=" << Utf16ToUtf8(s.cells[i]);
        }
    }
}

// Reinterprets each element as the unsigned integer of the same size (double to uint64_t, float to
// uint32_t), so that the vectors compare by bits rather than by floating-point ==.
template <class T, class B> std::vector<B> Bits(const std::vector<T>& values) {
    std::vector<B> bits;
    for (T v : values) {
        bits.push_back(std::bit_cast<B>(v));
    }
    return bits;
}

// Reads kRowsCompared rows whatever RowCount says, so text left in hidden rows is part of the
// state. The profile part comes from the global CurrentSoundProfil, so a form's state only means
// something while that global holds this form's profile.
FormState StateOf(const TForm1& form) {
    FormState s;
    const TStringGrid& grid = form.StringGrid1;
    for (int32_t r = 0; r < kRowsCompared; ++r) {
        for (int32_t c = 0; c < grid.ColCount(); ++c) {
            s.cells.push_back(grid.Cells(c, r));
        }
    }
    s.rowCount = grid.RowCount();
    s.col = grid.Col();
    s.row = grid.Row();
    s.frowindex = form.frowindex;
    s.name = form.Edit1.Text();
    s.label = form.lbFilename.Text();
    s.seriesX = Bits<double, uint64_t>(form.Series1.XValues());
    s.seriesY = Bits<double, uint64_t>(form.Series1.YValues());
    s.freqs = Bits<float, uint32_t>(form.KorrDataTemp.DatenXYZ[0]);
    s.gains = Bits<float, uint32_t>(form.KorrDataTemp.DatenXYZ[1]);
    s.profileName = CurrentSoundProfil.stName;
    s.version = CurrentSoundProfil.iVers;
    for (const auto& row : CurrentSoundProfil.xyData) {
        s.rows.push_back(Bits<float, uint32_t>(row));
    }
    s.numericOk = form.boNumericDataok;
    return s;
}

// The profile and the global profile are shared between forms: each form's view of it is taken
// and put back around its turn.
struct FormWithProfile {
    TForm1 form;
    TSoundProfil profile;
};

// Files the dialogs answer with, in one temporary folder.
class Files {
public:
    // Writes all the inputs once: two profiles saved through SaveSoundProfil (a.ump with its rows
    // out of frequency order), a four-byte bad.ump that the cases expect to be refused, text
    // tables with a comma decimal and with a non-numeric frequency, the file the ImportMeasurement
    // cases read, and two output folders that keep a form's saved files apart from a replay's.
    Files() : folder_(MakeTemporaryFolder("edit-history")) {
        Profile("a.ump", u"First", {{200, 1}, {100, -2}, {300, 0.5f}});
        Profile("b.ump", u"B", {{50, 3}, {20, -1}});
        WriteFileBytes(folder_ / "bad.ump", std::string("\x02\0\0\0", 4));
        WriteFileBytes(folder_ / "points.txt",
                       std::string("f;g\r\nHz;dB\r\n100;1,5\r\n50;-2\r\n200;3\r\n"));
        WriteFileBytes(folder_ / "words.txt", std::string("f;g\r\nHz;dB\r\nabc;1\r\n"));
        WriteFileBytes(folder_ / "measure.txt",
                       std::string("* Format: 1/48 octave\r\n* Freq(Hz) SPL(dB) Phase(degrees)\r\n"
                                   "300 72.5 -39\r\n100 73.25 -38.5\r\n"));
        fs::create_directory(folder_ / "saved");
        fs::create_directory(folder_ / "replayed");
    }
    // The whole folder is removed with the object. For that reason copying is deleted, since a
    // copy would remove the same folder a second time.
    ~Files() { fs::remove_all(folder_); }
    Files(const Files&) = delete;
    Files& operator=(const Files&) = delete;

    // Builds the path of a file in the folder. The file need not exist, as "none" and "s.ump"
    // show.
    fs::path operator/(const char* name) const { return folder_ / name; }

private:
    // Writes a profile of the current SoundProfilVersion with the given title and rows.
    void Profile(const char* name, std::u16string title, std::vector<std::vector<float>> rows) {
        TSoundProfil profile;
        profile.iVers = SoundProfilVersion;
        profile.stName = std::move(title);
        profile.xyData = std::move(rows);
        SaveSoundProfil(folder_ / name, profile);
    }
    fs::path folder_;
};

// One person's action, applied alike to any form: the dialogs answer with `file` (nullopt
// cancels), messages with OK or Yes.
struct Action {
    // The kind decides which of the other fields Apply reads: command and file for Command, col,
    // row and text for Write, text for Name, and col and row for Select.
    enum Kind { Command, Write, Name, Select } kind = Command;
    TCommandId command = TCommandId::Info;
    std::optional<fs::path> file;
    int32_t col = 0, row = 0;
    std::u16string text;

    // `saveFolder` takes the files Save writes, so that a replay never overwrites what the form
    // under test wrote.
    void Apply(TForm1& form, const fs::path& saveFolder) const {
        switch (kind) {
        case Command:
            // The dialog callbacks are set anew for each command, so each command sees this
            // action's file; nullopt cancels the dialog.
            form.Desktop.RunOpenDialog = [this](const TFileDialogSettings&) { return file; };
            form.Desktop.RunSaveDialog = [this, saveFolder](const TFileDialogSettings&) {
                // A save goes to saveFolder under the file's own name, so the form under test and
                // its replay write separate copies of, for example, s.ump.
                return file ? std::optional<fs::path>(saveFolder / file->filename()) : file;
            };
            // Export writes FRD.
            form.Desktop.RunSaveDialogWithFilter = [this, saveFolder](const TFileDialogSettings&) {
                return file ? std::optional<TSaveChoice>({saveFolder / file->filename(), 2})
                            : std::nullopt;
            };
            // The command runs with the message, preview and value callbacks that QuietDesktop set
            // earlier.
            form.Execute(command);
            return;
        case Write:
            // The edit goes to the grid and the field directly, as typing would. The tests expect
            // the history to record it as "Typing", not as a command.
            form.StringGrid1.SetCells(col, row, text);
            return;
        case Name:
            form.Edit1.SetText(text);
            return;
        case Select:
            // This only moves the current cell. The tests expect it to be no step, but to end a
            // run of typing.
            form.StringGrid1.SelectCell(col, row);
            return;
        }
    }
};

// Answers every message and dialog without a person. Message texts are collected in shown when it
// is given, closing the window and the executable path lead nowhere, and the open and save dialogs
// cancel unless an Action replaces them.
void QuietDesktop(TForm1& form, std::vector<std::u16string>* shown = nullptr) {
    form.Desktop.MessageDlg = [shown](TMsgDlgType, TMsgDlgButtons buttons,
                                      const std::u16string& text) {
        if (shown) {
            shown->push_back(text);
        }
        // Only a message whose buttons are OK alone gets mrOk. Any other set of buttons is
        // answered Yes, so questions always go ahead.
        return buttons == TMsgDlgButtons::mbOK ? TModalResult::mrOk : TModalResult::mrYes;
    };
    form.Desktop.CloseMainWindow = [] {};
    form.Desktop.ExecutablePath = [] { return fs::path("/nonexistent/editor"); };
    form.Desktop.RunOpenDialog = [](const TFileDialogSettings&) { return std::nullopt; };
    form.Desktop.RunSaveDialog = [](const TFileDialogSettings&) { return std::nullopt; };
    // The measurement preview with its last gain column.
    form.Desktop.PreviewMeasurement = [](const TMeasurementPreview& preview) {
        // Picks the last of the preview's choices.
        return std::optional<TMeasurementPick>({preview.Choices.size() - 1, false});
    };
    // The curve tools' dialogs are answered with their defaults.
    form.Desktop.AskValues = [](const TValueDialog& dialog) {
        std::vector<std::u16string> texts;
        for (const TValueField& field : dialog.Fields) {
            texts.push_back(field.Text);
        }
        return std::optional(texts);
    };
}

// Builders for Action. The fields a kind ignores get neutral values.
Action Cmd(TCommandId command, std::optional<fs::path> file = std::nullopt) {
    return {Action::Command, command, std::move(file), 0, 0, {}};
}
Action Write(int32_t col, int32_t row, std::u16string text) {
    return {Action::Write, TCommandId::Info, std::nullopt, col, row, std::move(text)};
}
Action Select(int32_t col, int32_t row) {
    return {Action::Select, TCommandId::Info, std::nullopt, col, row, {}};
}

// Fixture for tests that drive one form. files_ is declared before form_, so the folder exists
// before the form does and outlives it.
class EditHistory : public ::testing::Test {
protected:
    // The notation and the profile are globals shared by every form and test, so each test starts
    // from '.' and an empty profile. shown_ collects every message text that form_ shows.
    void SetUp() override {
        UserNotation = NumberNotation{u'.'};
        CurrentSoundProfil = TSoundProfil{};
        QuietDesktop(form_, &shown_);
    }
    void TearDown() override {
        UserNotation = NumberNotation{u'.'};
        CurrentSoundProfil = TSoundProfil{};
    }
    // Applies the actions in order, saving into the "saved" folder.
    void Do(const std::vector<Action>& actions) {
        for (const Action& a : actions) {
            a.Apply(form_, files_ / "saved");
        }
    }

    Files files_;
    TForm1 form_;
    std::vector<std::u16string> shown_;
};

// A table of five unsorted rows behind the header, with row 6 hidden behind the end.
std::vector<Action> TypedTable() {
    // Six appends give rows 1 to 6 below the header row 0.
    std::vector<Action> actions;
    for (int i = 0; i < 6; ++i) {
        actions.push_back(Cmd(TCommandId::Append));
    }
    // Row 3 stays empty, row 2's gain uses a comma and row 4's a point, so the commands meet mixed
    // input.
    const char16_t* freqs[] = {u"300", u"100", u"", u"200", u"50", u"7000"};
    const char16_t* gains[] = {u"1", u"-2,5", u"", u"0.5", u"3", u"9"};
    for (int32_t r = 1; r <= 6; ++r) {
        actions.push_back(Write(1, r, freqs[r - 1]));
        actions.push_back(Write(2, r, gains[r - 1]));
    }
    // Selecting row 6 first makes DelRow act on the last row.
    actions.push_back(Select(1, 6));
    actions.push_back(Cmd(TCommandId::DelRow));
    // The table ends with the current cell on row 2, where the following command starts.
    actions.push_back(Select(2, 2));
    return actions;
}

TEST_F(EditHistory, EachCommandIsOneStepThatUndoTakesBackAndRedoDoesAgain) {
    // Each case runs on a fresh form with a cleared global profile, so no case sees another case's
    // steps.
    struct Case {
        const char* what;
        std::vector<Action> before;
        Action command;
        std::u16string caption;
    };
    // The captions are the texts that UndoText and RedoText must give. The cancelled save and
    // export still change the table by sorting it, and the refused open and the import with a
    // warning change only the label, as the case names say. So every case changes the state.
    const std::vector<Case> cases = {
        {"clear", TypedTable(), Cmd(TCommandId::Clear), u"Clear table"},
        {"insert", TypedTable(), Cmd(TCommandId::Insert), u"Insert row"},
        {"delete", TypedTable(), Cmd(TCommandId::DelRow), u"Delete row"},
        {"append over a hidden row", TypedTable(), Cmd(TCommandId::Append), u"Append row"},
        {"sort", TypedTable(), Cmd(TCommandId::Sort), u"Update / Sort"},
        {"open", TypedTable(), Cmd(TCommandId::OpenProfile, files_ / "a.ump"), u"Open profile"},
        {"open over a profile",
         {Cmd(TCommandId::OpenProfile, files_ / "a.ump")},
         Cmd(TCommandId::OpenProfile, files_ / "b.ump"),
         u"Open profile"},
        {"open of a refused file: the label changed",
         {Cmd(TCommandId::OpenProfile, files_ / "a.ump")},
         Cmd(TCommandId::OpenProfile, files_ / "bad.ump"),
         u"Open profile"},
        {"import", TypedTable(), Cmd(TCommandId::Import, files_ / "points.txt"), u"Import ASCII"},
        {"import with a warning: the label changed", TypedTable(),
         Cmd(TCommandId::Import, files_ / "words.txt"), u"Import ASCII"},
        {"save", TypedTable(), Cmd(TCommandId::SaveProfile, files_ / "s.ump"), u"Save Profile"},
        {"save cancelled after its sort", TypedTable(), Cmd(TCommandId::SaveProfile),
         u"Save Profile"},
        {"invert", TypedTable(), Cmd(TCommandId::Invert), u"Invert gains"},
        {"normalize", TypedTable(), Cmd(TCommandId::Normalize), u"Normalize at frequency"},
        {"smooth", TypedTable(), Cmd(TCommandId::Smooth), u"Smooth"},
        {"resample", TypedTable(), Cmd(TCommandId::Resample), u"Resample"},
        {"limit", TypedTable(), Cmd(TCommandId::Limit), u"Limit frequency range"},
        {"import measurement", TypedTable(),
         Cmd(TCommandId::ImportMeasurement, files_ / "measure.txt"), u"Import Measurement"},
        {"import measurement over a profile",
         {Cmd(TCommandId::OpenProfile, files_ / "a.ump")},
         Cmd(TCommandId::ImportMeasurement, files_ / "measure.txt"),
         u"Import Measurement"},
        {"export", TypedTable(), Cmd(TCommandId::Export, files_ / "e.frd"), u"Export Profile"},
        {"export cancelled after its sort", TypedTable(), Cmd(TCommandId::Export),
         u"Export Profile"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TForm1 form;
        QuietDesktop(form);
        CurrentSoundProfil = TSoundProfil{};
        for (const Action& a : c.before) {
            a.Apply(form, files_ / "saved");
        }
        const FormState before = StateOf(form);
        c.command.Apply(form, files_ / "saved");
        const FormState after = StateOf(form);
        // A command that changed nothing would leave no step, so the test first proves there is
        // something to take back.
        ASSERT_NE(before, after);
        EXPECT_EQ(form.UndoText(), c.caption);
        form.Undo();
        EXPECT_EQ(StateOf(form), before);
        EXPECT_EQ(form.RedoText(), c.caption);
        form.Redo();
        EXPECT_EQ(StateOf(form), after);
        // After one undo and one redo the step is back on the undo side and nothing is left to
        // redo.
        EXPECT_FALSE(form.CanRedo());
    }
}

TEST_F(EditHistory, ASortStoppedByAKeyThatDoesNotReadIsTakenBackWhole) {
    // Row 3's key "xx" cannot be read, so the sort stops at it after it has already exchanged
    // rows.
    Do({Cmd(TCommandId::Append), Cmd(TCommandId::Append), Cmd(TCommandId::Append),
        Write(1, 1, u"30"), Write(2, 1, u"1"), Write(1, 2, u"20"), Write(2, 2, u"2"),
        Write(1, 3, u"xx"), Write(2, 3, u"3")});
    const FormState before = StateOf(form_);
    form_.Execute(TCommandId::Sort);
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(shown_[0], u"'ERROR' is not a valid floating point value.");
    const FormState stopped = StateOf(form_);
    // The partial sort still counts as one step. Undo brings back the table from before any
    // exchange, and redo brings back the stopped table, not a finished sort.
    ASSERT_NE(stopped, before) << "the sort made an exchange before it stopped";
    EXPECT_EQ(form_.UndoText(), u"Update / Sort");
    form_.Undo();
    EXPECT_EQ(StateOf(form_), before);
    form_.Redo();
    EXPECT_EQ(StateOf(form_), stopped);
}

// A change of notation is no step: what Undo and Redo restore afterwards shows in the new
// notation, also when the change came while a command waited on its message.
TEST_F(EditHistory, ANotationChangeIsNoStepAndRestoredTextsShowInTheNewNotation) {
    // Three rows typed with '.' as the separator. The last gain "x" is no number, so the table
    // cannot convert as a whole.
    const auto typed = [this](TForm1& form) {
        for (const Action& a :
             {Cmd(TCommandId::Append), Cmd(TCommandId::Append), Cmd(TCommandId::Append),
              Write(1, 1, u"300.5"), Write(2, 1, u"3.5"), Write(1, 2, u"100.5"),
              Write(2, 2, u"1.5"), Write(1, 3, u"200.5"), Write(2, 3, u"x")}) {
            a.Apply(form, files_ / "saved");
        }
    };
    // The frequency and gain texts of the shown rows, as "[f|g]" for each row.
    const auto cells = [](const TForm1& form) {
        std::string text;
        for (int32_t row = 1; row < form.StringGrid1.RowCount(); ++row) {
            text += "[" + Utf16ToUtf8(form.StringGrid1.Cells(1, row)) + "|" +
                    Utf16ToUtf8(form.StringGrid1.Cells(2, row)) + "]";
        }
        return text;
    };
    // NotationChanged gets the old separator after the global already holds the new one.
    // RandomHistory::Notation and the replay keep the same order.
    const auto toComma = [](TForm1& form) {
        UserNotation.DecimalSeparator = u',';
        form.NotationChanged(u'.');
    };
    typed(form_);
    toComma(form_);
    // Every number is rewritten with a comma; "x" stays as typed.
    EXPECT_EQ(cells(form_), "[300,5|3,5][100,5|1,5][200,5|x]");
    EXPECT_EQ(form_.UndoText(), u"Typing");
    // The first undo takes back the gain "x" and the second the frequency "200.5". The redo brings
    // the frequency back as "200,5", in the notation now in force.
    form_.Undo();
    form_.Undo();
    EXPECT_EQ(cells(form_), "[300,5|3,5][100,5|1,5][|]");
    form_.Redo();
    EXPECT_EQ(cells(form_), "[300,5|3,5][100,5|1,5][200,5|]");

    // The change comes while Update / Sort shows that the table does not convert.
    UserNotation.DecimalSeparator = u'.';
    // A second form, whose message callback switches to comma while the sort waits on its message
    // that the table does not convert.
    TForm1 form;
    QuietDesktop(form);
    typed(form);
    form.Desktop.MessageDlg = [&](TMsgDlgType, TMsgDlgButtons, const std::u16string&) {
        toComma(form);
        return TModalResult::mrOk;
    };
    form.Execute(TCommandId::Sort);
    // Undoing that sort gives the typed table in comma notation, "x" included.
    form.Undo();
    EXPECT_EQ(cells(form), "[300,5|3,5][100,5|1,5][200,5|x]");
    // Typed on in the new notation, the table reads as if typed in it from the start.
    form.StringGrid1.SetCells(2, 3, u"2,5");
    QuietDesktop(form);
    form.Execute(TCommandId::Sort);
    EXPECT_EQ(cells(form), "[101|1,5][201|2,5][301|3,5]");
}

TEST_F(EditHistory, StepsThatChangeNothingAreNotRecorded) {
    // Opening a.ump and sorting gives two steps. Undoing the sort leaves one step on each side, so
    // the test can see whether a no-op action records a step or empties the redo list.
    Do({Cmd(TCommandId::OpenProfile, files_ / "a.ump"), Cmd(TCommandId::Sort)});
    form_.Undo(); // the sort
    ASSERT_TRUE(form_.CanRedo());
    const std::u16string shown = form_.StringGrid1.Cells(1, 1);
    // Info, Close (whose window closing does nothing), cancelled dialogs, a missing file, a
    // measurement file with no data, DelRow on row 0, writing the text a cell already holds, and a
    // selection: none of these may leave a step.
    const std::vector<Action> nothing = {
        Cmd(TCommandId::Info),
        Cmd(TCommandId::Close),
        Cmd(TCommandId::OpenProfile),                             // cancelled
        Cmd(TCommandId::Import),                                  // cancelled
        Cmd(TCommandId::Import, files_ / "none"),                 // no such file
        Cmd(TCommandId::ImportMeasurement),                       // cancelled
        Cmd(TCommandId::ImportMeasurement, files_ / "words.txt"), // no data
        Cmd(TCommandId::DelRow),                                  // row 0
        Write(1, 1, shown),
        Select(2, 2),
    };
    Do(nothing);
    // Both captions are unchanged, which shows that no step was pushed and the redo list survived.
    EXPECT_EQ(form_.UndoText(), u"Open profile");
    EXPECT_EQ(form_.RedoText(), u"Update / Sort");
}

TEST_F(EditHistory, TypingRunsAreOneStepPerCellOrField) {
    Do({Cmd(TCommandId::Append), Cmd(TCommandId::Append), Select(1, 1)});
    const FormState start = StateOf(form_);
    // Three writes to one cell are one run and so one step; the two writes to cell (2, 1) are a
    // second step.
    Do({Write(1, 1, u"1"), Write(1, 1, u"12"), Write(1, 1, u"123")});
    const FormState oneCell = StateOf(form_);
    Do({Write(2, 1, u"4"), Write(2, 1, u"45")});
    const FormState twoCells = StateOf(form_);
    // The name field forms a run of its own, captioned "Typing" like cell runs.
    form_.Edit1.SetText(u"N");
    form_.Edit1.SetText(u"Na");
    form_.Edit1.SetText(u"Name");
    EXPECT_EQ(form_.UndoText(), u"Typing");
    // Each undo takes back one whole run: first the name, then cell (2, 1), then cell (1, 1). The
    // step before them is the second Append.
    form_.Undo();
    EXPECT_EQ(StateOf(form_), twoCells);
    form_.Undo();
    EXPECT_EQ(StateOf(form_), oneCell);
    form_.Undo();
    EXPECT_EQ(StateOf(form_), start);
    EXPECT_EQ(form_.UndoText(), u"Append row");

    // A move of the current cell ends a run; typing a text back to where it started is none.
    form_.Redo();
    // Redo brings back the "123" run. Selecting (2, 2) and back ends that run, so "1239" starts a
    // new one, and typing "123" again returns it to its start, which drops it. The single undo
    // then takes back the redone run.
    Do({Select(2, 2), Select(1, 1), Write(1, 1, u"1239"), Write(1, 1, u"123")});
    EXPECT_EQ(StateOf(form_).cells, oneCell.cells);
    form_.Undo();
    EXPECT_EQ(StateOf(form_), start);
}

TEST_F(EditHistory, UndoTakesTheCurrentCellBackToWhereTheStepBegan) {
    Do(TypedTable());
    // Row 5 is the last shown row of TypedTable, so DelRow removes it. Moving to (2, 1) afterwards
    // shows that undo puts the cell back where the step began, not where the cell last was.
    Do({Select(1, 5), Cmd(TCommandId::DelRow), Select(2, 1)});
    form_.Undo();
    EXPECT_EQ(form_.StringGrid1.Row(), 5);
    EXPECT_EQ(form_.frowindex, 5);
    form_.Redo();
    EXPECT_EQ(form_.StringGrid1.Row(), 4) << "the deleted last row moved the current cell up";
    EXPECT_EQ(form_.frowindex, 4);
}

TEST_F(EditHistory, ANewStepEmptiesTheRedoList) {
    // Two appends leave rows 1 and 2. After one is undone, the new typing step must drop it, so
    // the final Redo finds nothing and the row count stays 2: the header and one row.
    Do({Cmd(TCommandId::Append), Cmd(TCommandId::Append)});
    form_.Undo();
    EXPECT_TRUE(form_.CanRedo());
    Do({Write(1, 1, u"5")});
    EXPECT_FALSE(form_.CanRedo());
    EXPECT_EQ(form_.RedoText(), u"");
    form_.Redo();
    EXPECT_EQ(form_.StringGrid1.RowCount(), 2);
}

TEST_F(EditHistory, UndoAndRedoWithoutStepsDoNothing) {
    const FormState start = StateOf(form_);
    EXPECT_FALSE(form_.CanUndo());
    EXPECT_FALSE(form_.CanRedo());
    EXPECT_EQ(form_.UndoText(), u"");
    form_.Undo();
    form_.Redo();
    EXPECT_EQ(StateOf(form_), start);
    EXPECT_TRUE(shown_.empty());
}

TEST_F(EditHistory, AHundredAndOneStepsKeepTheNewestHundred) {
    // One append, then 100 writes, make 101 steps. The writes alternate between columns 1 and 2 of
    // row 1, so no two consecutive writes share a cell, and each write is a step of its own rather
    // than part of a run.
    Do({Cmd(TCommandId::Append)});
    for (int i = 0; i < 100; ++i) {
        const std::string text = std::to_string(i);
        Do({Write(1 + i % 2, 1, std::u16string(text.begin(), text.end()))});
    }
    int undone = 0;
    for (; form_.CanUndo(); ++undone) {
        form_.Undo();
    }
    // Only 100 steps are kept, so undoing all of them clears the typed cells but cannot take back
    // the append.
    EXPECT_EQ(undone, 100);
    EXPECT_EQ(form_.StringGrid1.RowCount(), 2) << "the oldest step, the append, was dropped";
    EXPECT_EQ(form_.StringGrid1.Cells(1, 1), u"");
}

// A history of its own over a grid and fields, with a small byte limit.
TEST(EditHistoryLimits, TheOldestStepsGoOverTheByteLimitButNeverTheNewest) {
    TStringGrid grid;
    TTextField name, label;
    TLineSeries series;
    TDatentyp points;
    TSoundProfil profile;
    bool ok = false;
    // At most 100 steps and 65536 bytes of kept data, over these seven models directly, with no
    // form.
    TEditHistory history({grid, name, label, series, points, profile, ok}, 100, 64 * 1024);
    // 20480 UTF-16 units make 40 KiB of text, under two thirds of the limit.
    const std::u16string big(20 * 1024, u'7');
    for (int32_t r = 1; r <= 3; ++r) {
        grid.SetCells(1, r, big); // old: empty, so these steps are small
    }
    ASSERT_EQ(history.UndoCount(), 3u);
    // This 40 KiB step, together with the three small ones, still fits.
    grid.SetCells(1, 1, u"a"); // keeps the 40 KiB text it replaced
    EXPECT_EQ(history.UndoCount(), 4u);
    // A second 40 KiB step brings the kept data to at least 80 KiB, over 64 KiB, so older steps
    // are dropped until only this newest one is left.
    grid.SetCells(1, 2, u"b");
    EXPECT_LE(history.Bytes(), std::size_t{64 * 1024});
    EXPECT_EQ(history.UndoCount(), 1u) << "two steps of 40 KiB do not fit";
    // 102400 units make 200 KiB, more than the whole limit.
    const std::u16string bigName(100 * 1024, u'n');
    name.SetText(bigName);
    name.SetText(u""); // typed back: no step
    EXPECT_EQ(history.UndoCount(), 1u);
    name.SetText(bigName);
    grid.SetCells(1, 3, u"c");
    // Setting "x" starts a run whose step keeps the 200 KiB name. That step alone is over the
    // limit, yet as the newest it is still kept, and everything older goes.
    name.SetText(u"x"); // keeps the 200 KiB name: over the limit alone
    EXPECT_EQ(history.UndoCount(), 1u);
    history.Undo();
    EXPECT_EQ(name.Text(), bigName);
    EXPECT_FALSE(history.CanUndo());
    history.Redo();
    EXPECT_EQ(name.Text(), u"x");
}

// A history of its own over the parts a step restores, with room for a few steps.
struct SmallHistory {
    // The history is built over the members declared before it. Members are initialized in
    // declaration order and history comes last, so the models exist when it starts watching them.
    // MaxBytes defaults to 1 MiB.
    explicit SmallHistory(std::size_t MaxSteps, std::size_t MaxBytes = 1 << 20)
        : history({grid, name, label, series, points, profile, ok}, MaxSteps, MaxBytes) {}
    // A command that puts `rows` profile rows, each {value, value}, in place of the profile's.
    void ShowRows(std::size_t rows, float value) {
        // The Command object opens a step captioned "Show" that lasts to the end of the function.
        // TakeProfileRows comes before the rows change, the order every Take call in these tests
        // keeps.
        const TEditHistory::Command step(history, u"Show");
        history.TakeProfileRows();
        // Every row is the pair {value, value}, so a state can be recognised by its size and its
        // first and last rows.
        profile.xyData.assign(rows, {value, value});
    }
    TStringGrid grid;
    TTextField name, label;
    TLineSeries series;
    TDatentyp points;
    TSoundProfil profile;
    bool ok = false;
    TEditHistory history;
};

// Undo and Redo move a step to the other side, where it holds the other state and may be far
// larger: the limits hold after them too, and what stays still undoes and redoes exactly.
TEST(EditHistoryLimits, TheLimitsHoldAcrossUndoAndRedoAndTheStepsLeftStillRestoreExactly) {
    // 1 MiB of kept data and six steps at most.
    constexpr std::size_t kMaxBytes = std::size_t{1} << 20;
    constexpr std::size_t kMaxSteps = 6;
    SmallHistory h(kMaxSteps, kMaxBytes);
    // The states in order, the one shown at `at`; the history keeps a window around it.
    std::vector<std::pair<std::size_t, float>> states = {{0, 0}};
    std::size_t at = 0;
    // Checks only the size and the first and last rows. That suffices because ShowRows fills every
    // row with one value.
    const auto shows = [&](std::size_t i) {
        const auto& [rows, value] = states[i];
        return h.profile.xyData.size() == rows &&
               (rows == 0 || (h.profile.xyData.front() == std::vector<float>{value, value} &&
                              h.profile.xyData.back() == std::vector<float>{value, value}));
    };
    // A fixed seed, so every run sees the same sequence.
    std::mt19937_64 engine(27);
    for (int i = 0; i < 400 && !::testing::Test::HasFailure(); ++i) {
        SCOPED_TRACE(i);
        const uint64_t action = engine() % 6;
        // Two of the six draws make a new step, two undo and two redo.
        if (action < 2) {
            // 60000 rows hold 480 KB: two such steps at most fit.
            const std::size_t rows = action == 0 ? 60000 : 4;
            // i + 1 differs for each step, so no two states made by steps look alike.
            const auto value = static_cast<float>(i + 1);
            h.ShowRows(rows, value);
            // A new step drops every state after at, just as the history drops its redo side.
            states.resize(at + 1);
            states.push_back({rows, value});
            ++at;
        } else if (action < 4) {
            // The model moves only when the history can, since Undo and Redo on an empty side
            // change nothing.
            if (h.history.CanUndo()) {
                --at;
            }
            h.history.Undo();
        } else {
            if (h.history.CanRedo()) {
                ++at;
            }
            h.history.Redo();
        }
        // After each action: six steps at most; the byte limit may be passed only by a lone step;
        // the shown state is the model's; and the kept steps reach no further back than state 0
        // and no further forward than the last state.
        const std::size_t steps = h.history.UndoCount() + h.history.RedoCount();
        EXPECT_LE(steps, kMaxSteps);
        EXPECT_TRUE(h.history.Bytes() <= kMaxBytes || steps == 1) << h.history.Bytes();
        EXPECT_TRUE(shows(at));
        ASSERT_LE(h.history.UndoCount(), at);
        ASSERT_LE(at + h.history.RedoCount(), states.size() - 1);
    }
    // Every step left goes back and forth to the state it stood for.
    const std::size_t undos = h.history.UndoCount();
    const std::size_t redos = h.history.RedoCount();
    for (std::size_t i = 1; i <= undos; ++i) {
        h.history.Undo();
        EXPECT_TRUE(shows(at - i)) << i;
    }
    EXPECT_FALSE(h.history.CanUndo());
    for (std::size_t i = 1; i <= undos + redos; ++i) {
        h.history.Redo();
        EXPECT_TRUE(shows(at - undos + i)) << i;
    }
    EXPECT_FALSE(h.history.CanRedo());
}

// Every stored text of the grid, hidden rows included, and its row count.
std::vector<std::u16string> GridTexts(const TStringGrid& grid) {
    // The row count comes first as text, so grids that differ only in row count compare unequal.
    // Then come the first 16 rows, shown and hidden.
    std::vector<std::u16string> texts{Utf8ToUtf16(std::to_string(grid.RowCount()))};
    for (int32_t r = 0; r < 16; ++r) {
        for (int32_t c = 0; c < grid.ColCount(); ++c) {
            texts.push_back(grid.Cells(c, r));
        }
    }
    return texts;
}

// A command that takes the table whole and one whose changes are logged cell by cell restore the
// same texts, hidden rows included, also after a notation change while the step is kept.
TEST(EditHistoryWholeTable, AWholeTableStepAndALoggedStepRestoreTheSameTexts) {
    using Work = std::function<void(TStringGrid&)>;
    // Each case changes the grid through a different mix of whole-table helpers and single-cell
    // edits: fewer rows, sorting, showing hidden rows again, moving, removing and clearing.
    const std::vector<std::pair<const char*, Work>> cases = {
        {"fewer rows shown",
         [](TStringGrid& g) {
             // Two profile rows go into a table that showed four; the second row has a frequency
             // only.
             ProfileRowsToGrid({{10, 1.5f}, {20}}, g, 1, 2);
         }},
        {"rows sorted and an index written",
         [](TStringGrid& g) {
             SortGridRows(g, 1, false);
             g.SetCells(0, 2, u"x");
         }},
        {"hidden rows shown, written, moved and removed",
         [](TStringGrid& g) {
             g.SetRowCount(9);
             g.SetCells(1, 8, u"2.25");
             g.MoveRow(1, 8);
             RemoveEmptyRows(g);
             g.ExchangeRows(1, 2);
         }},
        {"more rows than before, then texts cleared",
         [](TStringGrid& g) {
             // Twelve rows, more than the eight stored before, so rows are added beyond the hidden
             // ones.
             ProfileRowsToGrid(std::vector<std::vector<float>>(12, {7.5f, -1}), g, 1, 2);
             g.SetCells(2, 3, u"");
             g.SetCells(1, 11, u"0.5 dB");
         }},
    };
    for (const auto& [what, work] : cases) {
        SCOPED_TRACE(what);
        // Two histories of ten steps each, one for each way of recording.
        SmallHistory whole(10), logged(10);
        for (SmallHistory* h : {&whole, &logged}) {
            TStringGrid& g = h->grid;
            g.SetColCount(3);
            g.SetRowCount(8);
            for (int32_t r = 1; r < 8; ++r) {
                g.SetCells(0, r, Utf8ToUtf16(std::to_string(r)));
                // Row 1 gets 100 % 7 + 0.5 = 2.5 in column 1. Column 2 holds "abc" on rows 3 and 6
                // and "-1.5" elsewhere, so some cells do not read as numbers.
                g.SetNumberCell(1, r, static_cast<float>(r * 100 % 7) + 0.5f, u'.');
                g.SetCells(2, r, r % 3 == 0 ? u"abc" : u"-1.5");
            }
            // Cutting the count to 5 hides rows 5 to 7 but leaves their texts, which GridTexts
            // reads.
            g.SetRowCount(5); // rows 5 to 7 hidden
            // Clear drops the steps of the setup, so each history starts with nothing to undo.
            h->history.Clear();
        }
        const std::vector<std::u16string> before = GridTexts(logged.grid);
        for (SmallHistory* h : {&whole, &logged}) {
            // whole calls TakeTable before the work and so holds the table as one piece. logged
            // relies on the cell edits that the history records as they happen.
            const TEditHistory::Command step(h->history, u"Replace");
            if (h == &whole) {
                h->history.TakeTable();
            }
            work(h->grid);
        }
        const std::vector<std::u16string> after = GridTexts(logged.grid);
        // Both ways must give the same grid, and the work must change something, or the undo
        // checks would prove nothing.
        ASSERT_EQ(GridTexts(whole.grid), after);
        ASSERT_NE(before, after);
        for (SmallHistory* h : {&whole, &logged}) {
            h->history.Undo();
            EXPECT_EQ(GridTexts(h->grid), before);
            h->history.Redo();
            EXPECT_EQ(GridTexts(h->grid), after);
            // After this undo the step sits on the redo side when the notation changes to comma.
            // The rewrite lambda runs the grid's own conversion of columns 1 and 2 inside
            // history.ChangeNotation.
            h->history.Undo();
            const auto rewrite = [h] { h->grid.ChangeNotation(1, 2, u'.', u','); };
            h->history.ChangeNotation(1, 2, u'.', u',', rewrite);
            h->history.Redo();
        }
        EXPECT_EQ(GridTexts(whole.grid), GridTexts(logged.grid)) << "redone in the new notation";
        whole.history.Undo();
        logged.history.Undo();
        EXPECT_EQ(GridTexts(whole.grid), GridTexts(logged.grid)) << "undone in the new notation";
        // The undone grid is now in comma notation, so it differs from the '.' texts taken before.
        EXPECT_NE(GridTexts(whole.grid), before);
    }
}

// The profile's rows, the points and the chart's series of a SmallHistory, bit for bit.
struct ShownState {
    // Each profile row, the first two point lists and the series' x and y, as bits; then one label
    // and one colour per series point.
    std::vector<std::vector<uint32_t>> rows;
    std::vector<uint32_t> freqs, gains;
    std::vector<uint64_t> x, y;
    std::vector<std::u16string> labels;
    std::vector<TColor> colors;
    std::u16string title;
    bool operator==(const ShownState&) const = default;
};

// Reads every side that a Take call covers, with floats and doubles as bits, so NaN and -0 must
// restore exactly.
ShownState ShownOf(const SmallHistory& h) {
    ShownState s;
    for (const auto& row : h.profile.xyData) {
        s.rows.push_back(Bits<float, uint32_t>(row));
    }
    s.freqs = Bits<float, uint32_t>(h.points.DatenXYZ[0]);
    s.gains = Bits<float, uint32_t>(h.points.DatenXYZ[1]);
    s.x = Bits<double, uint64_t>(h.series.XValues());
    s.y = Bits<double, uint64_t>(h.series.YValues());
    for (std::size_t i = 0; i < h.series.Count(); ++i) {
        s.labels.push_back(h.series.Label(i));
        s.colors.push_back(h.series.PointColor(i));
    }
    s.title = h.series.Title();
    return s;
}

// A step that replaces the rows, the points and the series holds what it can rebuild from the
// rows without its values, and still restores every side exactly: also points that are not the
// rows' pairs, a series out of their order, a labelled point, NaN and -0.
TEST(EditHistoryWholeTable, ReplacedRowsPointsAndSeriesRestoreExactlyAndCompactly) {
    // 5000 rows make the size check below large enough to tell the rows held once from any
    // value-by-value copy of points and series.
    constexpr std::size_t kRows = 5000;
    using Rows = std::vector<std::vector<float>>;
    Rows sorted;
    for (std::size_t i = 0; i < kRows; ++i) {
        // Frequencies rise by one from 20. Gains run up from -12 in steps of 0.1 and start over
        // every 241 rows; for example, row 3 is {23, -11.7}.
        sorted.push_back({static_cast<float>(20 + i), static_cast<float>(i % 241) / 10 - 12});
    }
    Rows odd = sorted;
    // odd mixes NaN, -0, a row of one value, a row of three and the subnormal 1e-45f, so exact
    // restoring is checked on values that compare oddly or give no point.
    odd[3] = {std::nanf(""), -0.0f};
    odd[7] = {5};       // no point for this row
    odd[9] = {1, 2, 3}; // a point from the first two values
    odd[11] = {-0.0f, 1e-45f};
    // reversed gives the series its points in falling frequency order.
    Rows reversed(sorted.rbegin(), sorted.rend());
    // Shows the rows as the editor does: their pairs as points, the points as the series.
    const auto show = [](SmallHistory& h, const Rows& rows, const char16_t* label) {
        // One step covers rows, points and series, each taken before it changes. Rows with fewer
        // than two values give no point, and values past the second are ignored.
        const TEditHistory::Command step(h.history, u"Show");
        h.history.TakeProfileRows();
        h.profile.xyData = rows;
        h.history.TakePoints();
        h.points.DatenXYZ[0].clear();
        h.points.DatenXYZ[1].clear();
        for (const auto& row : rows) {
            if (row.size() >= 2) {
                h.points.DatenXYZ[0].push_back(row[0]);
                h.points.DatenXYZ[1].push_back(row[1]);
            }
        }
        h.history.TakeSeries();
        // ShowAllPoints fills the series from the points. A labelled point at x = 1e6 may then be
        // appended, coloured TLineSeries::Color.
        ShowAllPoints(h.points, h.series, u"");
        if (label) {
            h.series.AddXY(1e6, 1, label, TLineSeries::Color);
        }
    };
    struct Case {
        const char* what;
        Rows before, after;
        const char16_t* label;
    };
    const std::vector<Case> cases = {
        {"sorted rows shown", sorted, Rows(sorted.begin() + 1, sorted.end()), nullptr},
        {"reversed rows: a series out of the points' order", reversed, sorted, nullptr},
        {"rows without a point, NaN and -0", odd, sorted, nullptr},
        {"a labelled point in the series", sorted, reversed, u"peak"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // 64 MiB, so no step is dropped for size here.
        SmallHistory h(10, std::size_t{64} << 20);
        show(h, c.before, c.label);
        // Points that are not the rows' pairs: an import shows points of its own.
        if (c.label) {
            const TEditHistory::Command step(h.history, u"Import");
            h.history.TakePoints();
            h.points.DatenXYZ[0].assign(3, 7.0f);
            h.points.DatenXYZ[1].assign(3, 1.0f);
        }
        const ShownState before = ShownOf(h);
        // bytesBefore lets the check below measure only the new step.
        const std::size_t bytesBefore = h.history.Bytes();
        show(h, c.after, nullptr);
        const ShownState after = ShownOf(h);
        ASSERT_NE(before, after);
        // Only cases starting from sorted rows with no import are checked. Their new step may add
        // at most the rows as floats, 5000 × 2 × 4 = 40000 bytes, plus 4096 bytes to spare.
        if (!c.label && c.before == sorted) {
            // The rows once, as floats: nothing else of the old side is held value by value.
            EXPECT_LE(h.history.Bytes() - bytesBefore, kRows * 2 * sizeof(float) + 4096);
        }
        // Two rounds, showing that a step restores just as well a second time after it has been
        // redone.
        for (int round = 0; round < 2; ++round) {
            h.history.Undo();
            EXPECT_EQ(ShownOf(h), before);
            h.history.Redo();
            EXPECT_EQ(ShownOf(h), after);
        }
    }
}

// Whether the state differs from the one marked saved, after sequences of steps, marks, undos,
// redos, trimming and failures. The history keeps at most three steps.
TEST(EditHistorySaved, TheStateIsModifiedExactlyWhenItDiffersFromTheMarkedOne) {
    using Act = std::function<void(SmallHistory&)>;
    // Each type act appends a character to its own cell, so type1 repeated continues one run in
    // cell (1, 1), while type1, type2 and type3 are three steps.
    const Act type1 = [](SmallHistory& h) { h.grid.SetCells(1, 1, h.grid.Cells(1, 1) + u"1"); };
    const Act type2 = [](SmallHistory& h) { h.grid.SetCells(2, 2, h.grid.Cells(2, 2) + u"2"); };
    const Act type3 = [](SmallHistory& h) { h.grid.SetCells(3, 3, h.grid.Cells(3, 3) + u"3"); };
    // Empties cell (1, 1) again, the text it had before type1.
    const Act typeBack1 = [](SmallHistory& h) { h.grid.SetCells(1, 1, u""); };
    const Act mark = [](SmallHistory& h) { h.history.MarkSaved(); };
    const Act undo = [](SmallHistory& h) { h.history.Undo(); };
    const Act redo = [](SmallHistory& h) { h.history.Redo(); };
    const Act clear = [](SmallHistory& h) { h.history.Clear(); };
    const Act command = [](SmallHistory& h) { h.ShowRows(2, 5); };
    // MarkSaved inside an open command: the state the command leaves is the saved one, not the
    // state at the moment MarkSaved ran.
    const Act commandSaving = [](SmallHistory& h) {
        const TEditHistory::Command step(h.history, u"Save");
        h.history.MarkSaved(); // the state the command leaves counts
        h.grid.SetCells(1, 4, h.grid.Cells(1, 4) + u"s");
    };
    // The rewrite changes a cell and then throws. ChangeNotation must let bad_alloc through, and
    // the change it left is recorded as no step.
    const Act failedNotation = [](SmallHistory& h) {
        EXPECT_THROW(h.history.ChangeNotation(1, 2, u'.', u',',
                                              [&] {
                                                  h.grid.SetCells(1, 1, u"1,5");
                                                  throw std::bad_alloc();
                                              }),
                     std::bad_alloc);
    };
    // Marks inside a command in which the notation change then fails, so the mark must not count
    // as the state left behind.
    const Act failedNotationSaving = [&](SmallHistory& h) {
        const TEditHistory::Command step(h.history, u"Save");
        h.history.MarkSaved();
        failedNotation(h);
    };
    struct Case {
        const char* name;
        std::vector<Act> acts;
        bool modified;
    };
    // For "the mark's step trimmed away": mark, type1, type2, type3 and the command make four
    // steps against a limit of three, so type1's step is dropped, and the three undos stop at the
    // state after type1, which is not the marked one. For "cleared, undo does nothing": the state
    // after type2 was never marked, and after Clear there is nothing to undo.
    const std::vector<Case> cases = {
        {"at start", {}, false},
        {"typed", {type1}, true},
        {"typed, undone", {type1, undo}, false},
        {"typed, undone, redone", {type1, undo, redo}, true},
        {"typed, marked", {type1, mark}, false},
        {"typed on after the mark", {type1, mark, type1}, true},
        {"typing after the mark is a step of its own", {type1, mark, type1, undo}, false},
        {"typed back within the run", {type1, typeBack1}, false},
        {"marked, undone", {type1, type2, mark, undo}, true},
        {"marked, undone, redone", {type1, type2, mark, undo, redo}, false},
        {"undone to the mark", {type1, mark, type2, type3, undo, undo}, false},
        {"a command", {command}, true},
        {"a command that changes nothing", {command, mark, command}, false},
        {"marked by the running command", {type1, commandSaving}, false},
        {"the command that marked, undone", {type1, commandSaving, undo}, true},
        {"the marked state was only on the redo side", {type1, mark, undo, type2}, true},
        {"... and undo leads to another", {type1, mark, undo, type2, undo}, true},
        {"the mark's step trimmed away",
         {mark, type1, type2, type3, command, undo, undo, undo},
         true},
        {"cleared while saved", {type1, mark, clear}, false},
        {"cleared while modified", {type1, clear}, true},
        {"cleared, undo does nothing", {type1, mark, type2, clear, undo}, true},
        {"an unrecorded change", {failedNotation}, true},
        {"an unrecorded change, marked after", {failedNotation, mark}, false},
        {"an unrecorded change in the command that marks", {failedNotationSaving}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A history of three steps, fresh for each case.
        SmallHistory h(3);
        for (const Act& act : c.acts) {
            act(h);
        }
        // IsModified must hold exactly when the current state differs from the marked one; the
        // starting state counts as marked.
        EXPECT_EQ(h.history.IsModified(), c.modified);
    }
}

TEST(EditHistoryListeners, ACopyOfAModelTellsNoneOfTheOriginalsListeners) {
    TStringGrid grid;
    TTextField field;
    int edits = 0;
    // Both subscriptions count into one number, so edits shows whether any listener was told.
    const auto gridSub = grid.Edits.Subscribe([&](const TGridEdit&) { ++edits; });
    const auto fieldSub = field.Edits.Subscribe([&](const std::u16string&) { ++edits; });
    // The copies are made after subscribing. Their edits must reach none of the originals'
    // listeners, while the originals' own two edits reach both.
    TStringGrid gridCopy = grid;
    TTextField fieldCopy = field;
    gridCopy.SetCells(1, 1, u"x");
    fieldCopy.SetText(u"y");
    EXPECT_EQ(edits, 0);
    grid.SetCells(1, 1, u"x");
    field.SetText(u"y");
    EXPECT_EQ(edits, 2);
}

// A run of random commands, typing, selections, notation changes, undos and redos. The model
// knows which steps are in effect (a step is whatever changed the state); a fresh form that
// replays only those must end in the same state, and stay the same under the same further
// actions.
class RandomHistory {
public:
    // The form gets the quiet desktop once; each Action then sets its own dialog answers.
    RandomHistory(uint64_t Seed, const Files& F) : engine_(Seed), files_(F) { QuietDesktop(form_); }

    // Compares with a replay after every fifteenth action with no further actions, and once at the
    // end with eight. Stops as soon as any check has failed.
    void Run(int Actions) {
        for (int i = 0; i < Actions && !::testing::Test::HasFailure(); ++i) {
            Step();
            if (i % 15 == 14) {
                CompareWithReplay(0);
            }
        }
        CompareWithReplay(8);
    }

private:
    struct ModelStep {
        Action action;
        // The current cell when the step was first taken. Undo checks that the form returns there,
        // and the replay selects it before applying the action.
        int32_t col = 0, row = 0;
        std::size_t changesBefore = 0; // notation changes made before the step was first taken
    };

    // The remainder of one draw, so the result lies below n.
    uint64_t Below(uint64_t n) { return engine_() % n; }

    // Below(17) picks one of 17 values. Values 0 to 13 each have their case, and 14 to 16 fall to
    // the default write, so writes are the most common action.
    Action RandomAction() {
        static const std::vector<std::u16string> texts = {
            u"", u"1", u"12", u"100", u"50", u"x", u"2,5", u"7.25", u"300", u"-1", u"1e3"};
        const TStringGrid& grid = form_.StringGrid1;
        // Append and Insert are used only below 40 rows and are otherwise replaced by DelRow and
        // Sort, so they never grow the table past 40 rows, below kRowsCompared.
        const bool room = grid.RowCount() < 40;
        switch (Below(17)) {
        case 0:
            return Cmd(TCommandId::Clear);
        case 1:
            return room ? Cmd(TCommandId::Append) : Cmd(TCommandId::DelRow);
        case 2:
            return Cmd(TCommandId::DelRow);
        case 3:
            return room ? Cmd(TCommandId::Insert) : Cmd(TCommandId::Sort);
        case 4:
            return Cmd(TCommandId::Sort);
        case 5: {
            // nullptr cancels the open dialog.
            static const char* const names[] = {"a.ump", "b.ump", "bad.ump", nullptr};
            const char* name = names[Below(4)];
            return Cmd(TCommandId::OpenProfile,
                       name ? std::optional<fs::path>(files_ / name) : std::nullopt);
        }
        case 6:
            return Cmd(TCommandId::Import, files_ / (Below(2) ? "points.txt" : "words.txt"));
        case 7:
            return Cmd(TCommandId::SaveProfile,
                       Below(2) ? std::optional<fs::path>(files_ / "s.ump") : std::nullopt);
        case 8:
        case 9:
            return {Action::Name, TCommandId::Info, std::nullopt, 0, 0, texts[Below(texts.size())]};
        case 11: {
            static const TCommandId tools[] = {TCommandId::Invert,    TCommandId::Offset,
                                               TCommandId::Normalize, TCommandId::Smooth,
                                               TCommandId::Resample,  TCommandId::Limit};
            return Cmd(tools[Below(std::size(tools))]);
        }
        case 12:
            return Cmd(TCommandId::ImportMeasurement,
                       files_ / (Below(2) ? "measure.txt" : "words.txt"));
        case 13:
            return Cmd(TCommandId::Export,
                       Below(2) ? std::optional<fs::path>(files_ / "e.frd") : std::nullopt);
        case 10:
            return Select(static_cast<int32_t>(1 + Below(2)),
                          static_cast<int32_t>(Below(static_cast<uint64_t>(grid.RowCount()))));
        default: {
            // Mostly the current cell, so that runs of typing happen.
            int32_t col = grid.Col();
            int32_t row = grid.Row();
            if (Below(3) == 0) {
                col = static_cast<int32_t>(1 + Below(2));
                row = static_cast<int32_t>(Below(static_cast<uint64_t>(grid.RowCount())));
            }
            return Write(col, row, texts[Below(texts.size())]);
        }
        }
    }

    void Step() {
        log_ += "\n";
        // Of 20 values, 3 undo, 2 redo, 1 changes the notation and 14 act. After each step the
        // form must be able to undo and redo exactly when the model has steps on that side.
        const uint64_t roll = Below(20);
        if (roll < 3) {
            Undo();
        } else if (roll < 5) {
            Redo();
        } else if (roll < 6) {
            Notation();
        } else {
            Act(RandomAction());
        }
        EXPECT_EQ(form_.CanUndo(), !done_.empty()) << log_;
        EXPECT_EQ(form_.CanRedo(), !undone_.empty()) << log_;
    }

    void Act(const Action& action) {
        log_ += Describe(action);
        // By the model's rule, a step is whatever changed the state, so the state is compared
        // before and after.
        const FormState before = StateOf(form_);
        action.Apply(form_, files_ / "saved");
        const FormState after = StateOf(form_);
        // A selection is no step, but moving the current cell ends a run.
        if (action.kind == Action::Select) {
            if (after.col != before.col || after.row != before.row) {
                run_.reset();
            }
            return;
        }
        // A command always ends a run, and it becomes a step only if it changed the state.
        if (action.kind == Action::Command) {
            run_.reset();
            if (after != before) {
                Push(action, before);
            }
            return;
        }
        // Every name edit has the target (-1, -1), so a run in the name field is told apart from
        // any grid cell.
        const std::pair<int32_t, int32_t> target =
            action.kind == Action::Name ? std::pair(-1, -1) : std::pair(action.col, action.row);
        // Still in the same run: typing back to the run's start state removes the run's step
        // altogether; otherwise the step now stands for the latest text.
        if (run_ == target && after != before) {
            if (after == runStart_) {
                done_.pop_back();
                run_.reset();
            } else {
                done_.back().action = action;
            }
        } else if (after != before) {
            Push(action, before);
            run_ = target;
            runStart_ = before;
        }
        // Any step on top that is not a command must be captioned "Typing".
        if (!done_.empty() && after != before) {
            EXPECT_TRUE(done_.back().action.kind == Action::Command ||
                        form_.UndoText() == u"Typing")
                << log_;
        }
    }

    // Records the cell where the step began and the number of notation changes so far, and empties
    // the redo side as any new step does.
    void Push(const Action& action, const FormState& before) {
        run_.reset();
        done_.push_back({action, before.col, before.row, changes_.size()});
        undone_.clear();
    }

    void Undo() {
        log_ += "undo";
        form_.Undo();
        // With nothing to take back, a run of typing goes on.
        if (!done_.empty()) {
            run_.reset();
            // Undo must put the current cell back where the step began.
            EXPECT_EQ(form_.StringGrid1.Col(), done_.back().col);
            EXPECT_EQ(form_.StringGrid1.Row(), done_.back().row);
            undone_.push_back(done_.back());
            done_.pop_back();
        }
    }

    void Redo() {
        log_ += "redo";
        form_.Redo();
        if (!undone_.empty()) {
            run_.reset();
            done_.push_back(undone_.back());
            undone_.pop_back();
        }
    }

    // A notation change ends any run and is no step. changes_ keeps it so that the replay can make
    // it at the same place among the steps.
    void Notation() {
        log_ += "notation";
        run_.reset();
        const char16_t old = UserNotation.DecimalSeparator;
        const char16_t now = old == u'.' ? u',' : u'.';
        UserNotation.DecimalSeparator = now;
        form_.NotationChanged(old);
        changes_.emplace_back(old, now);
    }

    // A change of notation is no step: the replay makes every change, in its place among the
    // steps in effect.
    void CompareWithReplay(int FurtherActions) {
        // The global profile belongs to the form under test. It is saved here and restored at the
        // end, because the replay needs the global for its own profile.
        const TSoundProfil profile = CurrentSoundProfil;
        const NumberNotation notation = UserNotation;
        const FormState real = StateOf(form_);

        CurrentSoundProfil = TSoundProfil{};
        TForm1 replay;
        QuietDesktop(replay);
        UserNotation = NumberNotation{u'.'};
        std::size_t changed = 0;
        // Makes, in order, the recorded notation changes before upTo that the replay has not made
        // yet.
        const auto changeNotation = [&](std::size_t upTo) {
            for (; changed < upTo; ++changed) {
                UserNotation.DecimalSeparator = changes_[changed].second;
                replay.NotationChanged(changes_[changed].first);
            }
        };
        // Each step runs in the notation it first met and from the cell where it began, and it
        // saves into "replayed" so the form's saved files stay untouched.
        for (const ModelStep& step : done_) {
            changeNotation(step.changesBefore);
            replay.StringGrid1.SelectCell(step.col, step.row);
            step.action.Apply(replay, files_ / "replayed");
        }
        // The remaining changes came after the last step in effect.
        changeNotation(changes_.size());
        UserNotation = notation;
        // A selection is no step, so the replay is moved to the real current cell before the
        // states are compared.
        replay.StringGrid1.SelectCell(real.col, real.row);
        EXPECT_EQ(StateOf(replay), real) << "replay of " << done_.size() << " steps" << log_;

        // Further actions go to both forms. Before each Apply the global profile is set to that
        // form's own, and afterwards the form's result is kept for its next turn.
        TSoundProfil mineProfile = profile;
        TSoundProfil replayed = CurrentSoundProfil;
        for (int i = 0; i < FurtherActions; ++i) {
            const Action action = RandomAction();
            CurrentSoundProfil = mineProfile;
            action.Apply(form_, files_ / "saved");
            const FormState mine = StateOf(form_);
            mineProfile = CurrentSoundProfil;
            CurrentSoundProfil = replayed;
            action.Apply(replay, files_ / "replayed");
            replayed = CurrentSoundProfil;
            EXPECT_EQ(StateOf(replay), mine) << "after further action " << i;
        }
        // Leaves the global holding the profile of the form under test, so that Run can go on.
        CurrentSoundProfil = mineProfile;
    }

    // One readable line per action for log_, which every failure message prints.
    static std::string Describe(const Action& a) {
        switch (a.kind) {
        case Action::Command: {
            const std::pair<TCommandId, const char*> names[] = {
                {TCommandId::Clear, "Clear"},
                {TCommandId::Append, "Append"},
                {TCommandId::DelRow, "Delete"},
                {TCommandId::Insert, "Insert"},
                {TCommandId::Sort, "Sort"},
                {TCommandId::OpenProfile, "Open"},
                {TCommandId::Import, "Import"},
                {TCommandId::SaveProfile, "Save"},
                {TCommandId::Invert, "Invert"},
                {TCommandId::Offset, "Offset"},
                {TCommandId::Normalize, "Normalize"},
                {TCommandId::Smooth, "Smooth"},
                {TCommandId::Resample, "Resample"},
                {TCommandId::Limit, "Limit"},
                {TCommandId::ImportMeasurement, "Import Measurement"},
                {TCommandId::Export, "Export"}};
            std::string name;
            for (const auto& [command, text] : names) {
                if (command == a.command) {
                    name = text;
                }
            }
            // An unlisted command prints an empty name, and "-" marks a cancelled dialog.
            return name + " " + (a.file ? a.file->filename().string() : "-");
        }
        case Action::Write:
            return "cell (" + std::to_string(a.col) + ", " + std::to_string(a.row) +
                   ") := " + Utf16ToUtf8(a.text);
        case Action::Name:
            return "name := " + Utf16ToUtf8(a.text);
        case Action::Select:
            return "select (" + std::to_string(a.col) + ", " + std::to_string(a.row) + ")";
        }
        return {};
    }

    std::string log_;
    std::mt19937_64 engine_;
    const Files& files_;
    TForm1 form_;
    // done_ holds the steps in effect, oldest first; undone_ is the redo side, with the next step
    // to redo last.
    std::vector<ModelStep> done_, undone_;
    std::vector<std::pair<char16_t, char16_t>> changes_; // every notation change: old, new
    // The target of the open typing run, a cell or (-1, -1) for the name; empty when no run is
    // open.
    std::optional<std::pair<int32_t, int32_t>> run_;
    // The state before the run's first edit, used to tell when typing has gone back to where it
    // began.
    FormState runStart_;
};

TEST_F(EditHistory, AfterAnySequenceTheFormIsWhatReplayingTheStepsInEffectGives) {
    // 120 seeds of 60 actions each. The global profile and notation are reset before each seed,
    // since the runs share them.
    for (uint64_t seed = 1; seed <= 120 && !HasFailure(); ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        CurrentSoundProfil = TSoundProfil{};
        UserNotation = NumberNotation{u'.'};
        RandomHistory(seed, files_).Run(60);
    }
}

} // namespace
