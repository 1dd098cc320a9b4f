/*
 * Keeps undo and redo steps for an editor whose state is spread over a grid, two text fields, a
 * chart series, a point table and a profile. Grid and field edits arrive through the subscriptions
 * made in the constructor. While idle, each edit becomes a step, and typing on in one cell or
 * field joins the newest step. Between BeginCommand and EndCommand, which the Command object
 * calls, ops and whole contents taken by the Take methods gather in current_, and the step is
 * pushed only if Changed finds a difference. Undo and Redo run Restore, which swaps each held
 * value with the present one, so one step serves both directions while it moves between done_ and
 * undone_. Push and Limit keep the count and byte limits, step ids against savedId_ answer
 * IsModified, and any failure ends in Lose.
 */
#include "edit_history.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

#include "number_text.h"

namespace {

// Floats compare by their bits: a NaN is the same NaN, -0 is not 0.
bool SameBits(const std::vector<float>& A, const std::vector<float>& B) {
    // Checking for an empty vector first means memcmp never gets the pointers of an empty vector,
    // which may be null.
    return A.size() == B.size() &&
           (A.empty() || std::memcmp(A.data(), B.data(), A.size() * sizeof(float)) == 0);
}

// The same bitwise test for the series' X and Y, which are doubles.
bool SameBits(const std::vector<double>& A, const std::vector<double>& B) {
    return A.size() == B.size() &&
           (A.empty() || std::memcmp(A.data(), B.data(), A.size() * sizeof(double)) == 0);
}

// Labels or colours as a series holds them: an empty list stands for the default of every point.
template <class T>
bool SameList(const std::vector<T>& A, const std::vector<T>& B, const T& Default) {
    const auto allDefault = [&](const std::vector<T>& List) {
        return std::all_of(List.begin(), List.end(), [&](const T& v) { return v == Default; });
    };
    // An empty list matches only a list made wholly of defaults. For example, with default u"", an
    // empty list equals {u"", u""} but not {u"a"}, and two empty lists are equal.
    if (A.empty() || B.empty()) {
        return allDefault(A) && allDefault(B);
    }
    // Two lists that are not empty compare element by element, so {u""} and {u"", u""} differ.
    return A == B;
}

template <class T> std::size_t HeapOf(const std::vector<T>& V) {
    // Counts the reserved capacity, not the size, because the capacity is what the step holds on
    // to.
    return V.capacity() * sizeof(T);
}

std::size_t HeapOf(const std::u16string& S) {
    return S.capacity() * sizeof(char16_t);
}

} // namespace

TEditHistory::TEditHistory(TEditedState State, std::size_t MaxSteps, std::size_t MaxBytes)
    : state_(State), maxSteps_(MaxSteps), maxBytes_(MaxBytes) {
    // Each listener calls back into this object; the subscriptions live in members so that they
    // end together with it.
    gridSub_ = state_.Grid.Edits.Subscribe([this](const TGridEdit& Edit) { OnGrid(Edit); });
    nameSub_ = state_.Name.Edits.Subscribe(
        [this](const std::u16string& Old) { OnField(OpKind::Name, Old); });
    labelSub_ = state_.FileLabel.Edits.Subscribe(
        [this](const std::u16string& Old) { OnField(OpKind::FileLabel, Old); });
}

TEditHistory::Command::Command(TEditHistory& History, std::u16string Caption) : history_(History) {
    history_.BeginCommand(std::move(Caption));
}

TEditHistory::Command::~Command() {
    // Runs on normal exit and during unwinding alike, which is why EndCommand must not throw.
    history_.EndCommand();
}

void TEditHistory::ChangeNotation(int32_t FirstCol, int32_t LastCol, char16_t Old, char16_t New,
                                  const std::function<void()>& Rewrite) {
    const Mode was = mode_;
    // Restoring makes OnGrid ignore the grid events Rewrite raises, so the rewrite is never
    // recorded as a step.
    mode_ = Mode::Restoring;
    try {
        Rewrite();
    } catch (...) {
        // The grid is half rewritten: the steps no longer fit it.
        mode_ = was;
        // Inside a command, lost_ lets EndCommand call Lose once the command is over; outside one,
        // the history is dropped at once.
        if (was == Mode::Command) {
            lost_ = true;
        } else {
            Lose();
        }
        throw;
    }
    mode_ = was;
    // Text typed after the rewrite starts a new step, never the run that held the old notation.
    run_ = Run::None;
    const NumberNotation from{Old};
    const auto change = [&](Step& S) {
        for (Op& op : S.ops) {
            if (op.kind != OpKind::Cell || op.a < FirstCol || op.a > LastCol) {
                continue;
            }
            // A number is held as a value plus separator, so only the separator changes.
            if (op.isNumber) {
                if (op.separator == Old) {
                    op.separator = New;
                }
            } else if (const std::size_t at = SeparatorToChange(TextOf(S, op), from);
                       at != std::u16string_view::npos) {
                // The position SeparatorToChange gives is counted within the op's own text, and
                // npos leaves the text alone. One character replaces one, so the offsets of the
                // other ops stay valid.
                S.texts[op.offset + at] = New;
            }
        }
    };
    // Tables held whole are rewritten from the first non-fixed row onward.
    const int32_t firstRow = state_.Grid.FixedRows();
    const auto changeAll = [&](Step& S) {
        change(S);
        if (S.table) {
            TStringGrid::ChangeNotation(*S.table, firstRow, FirstCol, LastCol, Old, New);
        }
    };
    // Steps on both sides are rewritten, as is the step of a running command.
    for (std::deque<Step>* steps : {&done_, &undone_}) {
        for (Step& S : *steps) {
            changeAll(S);
        }
    }
    if (current_) {
        changeAll(*current_);
    }
}

void TEditHistory::NameCommand(const std::u16string& Caption) {
    // Only a running command has current_ set; a caption it already has is kept.
    if (mode_ == Mode::Command && current_->caption.empty()) {
        current_->caption = Caption;
    }
}

void TEditHistory::TakeProfileRows(std::vector<std::vector<float>>* Storage) {
    if (mode_ != Mode::Command || current_->rows) {
        return;
    }
    // Only the first take in a step counts, because that one holds the rows from before the
    // command.
    current_->rows = Flatten(state_.Profile.xyData);
    if (Storage) {
        *Storage = std::move(state_.Profile.xyData);
    }
    // Leaves the rows in a defined empty state after the move, with or without Storage.
    state_.Profile.xyData.clear();
}

void TEditHistory::TakeTable() {
    if (mode_ != Mode::Command || current_->table) {
        return;
    }
    current_->table = state_.Grid.TakeContent();
    // A table taken whole is put back whole: its changes need no log until the step ends.
    gridSub_.Mute(true);
}

void TEditHistory::TakePoints() {
    if (mode_ != Mode::Command || current_->freqs) {
        return;
    }
    // Frequencies and gains are taken together, so Changed and Shrink test freqs alone for both.
    current_->freqs = std::move(state_.Points.DatenXYZ[0]);
    current_->gains = std::move(state_.Points.DatenXYZ[1]);
    state_.Points.DatenXYZ[0].clear();
    state_.Points.DatenXYZ[1].clear();
}

void TEditHistory::TakeSeries() {
    if (mode_ != Mode::Command || current_->series) {
        return;
    }
    TSeriesPoints points;
    // Swapping with an empty set leaves the series empty and hands its points over.
    state_.Series.SwapPoints(points);
    // The count is taken before Compact may empty the labels and colours.
    current_->seriesCount = points.X.size();
    current_->series = Compact(std::move(points));
}

std::u16string TEditHistory::UndoText() const {
    return done_.empty() ? std::u16string() : done_.back().caption;
}

std::u16string TEditHistory::RedoText() const {
    return undone_.empty() ? std::u16string() : undone_.back().caption;
}

void TEditHistory::Undo() {
    if (done_.empty()) {
        return;
    }
    run_ = Run::None;
    try {
        // If Restore or push_back throws, the state may already be half restored and no longer
        // matches the steps, so everything is dropped.
        Restore(done_.back(), true);
        undone_.push_back(std::move(done_.back()));
    } catch (...) {
        Lose();
        throw;
    }
    // Only now is the moved-from entry removed, after the step is safely on the other side.
    done_.pop_back();
    // The step holds the other side now, which may be larger.
    Limit(Side::Undone);
    Tell();
}

void TEditHistory::Redo() {
    if (undone_.empty()) {
        return;
    }
    run_ = Run::None;
    try {
        Restore(undone_.back(), false);
        done_.push_back(std::move(undone_.back()));
    } catch (...) {
        Lose();
        throw;
    }
    undone_.pop_back();
    Limit(Side::Done);
    Tell();
}

void TEditHistory::Clear() {
    // The present state keeps its id. If it was saved with id 5, baseId_ becomes 5 and IsModified
    // stays false.
    baseId_ = StateId();
    done_.clear();
    undone_.clear();
    bytes_ = 0;
    run_ = Run::None;
    lost_ = false;
    Tell();
}

void TEditHistory::Lose() {
    Clear();
    // Takes a fresh id that no saved state can have, so IsModified reports true.
    baseId_ = nextId_++;
}

void TEditHistory::MarkSaved() {
    if (mode_ == Mode::Command) {
        // A step gets its id only when EndCommand pushes it, so the mark waits until then.
        markAtEnd_ = true;
        return;
    }
    savedId_ = StateId();
    // Typing on from here is a change of the saved state, not more of the step that led to it.
    run_ = Run::None;
}

bool TEditHistory::IsModified() const {
    // A change that went unrecorded counts as a modification whatever the ids say.
    return lost_ || StateId() != savedId_;
}

void TEditHistory::Tell() const {
    if (OnChange) {
        OnChange();
    }
}

std::size_t TEditHistory::Bytes() const {
    return bytes_;
}

void TEditHistory::OnGrid(const TGridEdit& Edit) {
    try {
        switch (mode_) {
        // Restore writes the grid itself, and those writes must not become new steps.
        case Mode::Restoring:
            return;
        case Mode::Command:
            // Cursor moves become no ops; a step keeps its cursor positions in colBefore and
            // colAfter.
            if (Edit.Kind != TGridEditKind::CurrentCell) {
                Record(*current_, Edit);
            }
            return;
        case Mode::Idle:
            if (Edit.Kind == TGridEditKind::CurrentCell) {
                // Moving the cursor ends the typing run, so typing in the same cell again later is
                // a new step.
                run_ = Run::None;
            } else if (Edit.Kind == TGridEditKind::CellText) {
                Typed(Run::Cell, Edit.A, Edit.B, &Edit, nullptr);
            } else {
                // Row count changes, swaps and moves are a step of their own each and end any run.
                run_ = Run::None;
                Step step = NewStep(u"Typing");
                Record(step, Edit);
                Push(std::move(step));
            }
            return;
        }
    } catch (...) {
        // The grid has changed already; a history that missed it cannot restore exactly.
        lost_ = true;
        // Inside a command, lost_ waits for EndCommand. When idle, the history goes now, because
        // Lose clears lost_ but leaves a fresh id.
        if (mode_ == Mode::Idle) {
            Lose();
        }
    }
}

void TEditHistory::OnField(OpKind Kind, const std::u16string& Old) {
    try {
        switch (mode_) {
        case Mode::Restoring:
            return;
        case Mode::Command:
            Record(*current_, Kind, Old);
            return;
        case Mode::Idle:
            // Fields pass 0, 0 as the cell; the run kind alone tells the two fields apart.
            Typed(Kind == OpKind::Name ? Run::Name : Run::FileLabel, 0, 0, nullptr, &Old);
            return;
        }
    } catch (...) {
        lost_ = true;
        if (mode_ == Mode::Idle) {
            Lose();
        }
    }
}

void TEditHistory::Typed(Run Kind, int32_t Col, int32_t Row, const TGridEdit* Edit,
                         const std::u16string* Old) {
    // The run joins only the newest step, and only when the kind and the cell match.
    if (run_ == Kind && runCol_ == Col && runRow_ == Row && !done_.empty()) {
        // The run goes on: its step keeps the text from before the run. Typed back to that text,
        // the run has changed nothing.
        if (TypedBack(done_.back())) {
            bytes_ -= done_.back().bytes;
            done_.pop_back();
            run_ = Run::None;
            Tell();
        }
        return;
    }
    // The run is cleared before Record and Push, so a throw there leaves no run pointing at a step
    // that was never pushed.
    run_ = Run::None;
    Step step = NewStep(u"Typing");
    if (Edit) {
        Record(step, *Edit);
    } else {
        Record(step, Kind == Run::Name ? OpKind::Name : OpKind::FileLabel, *Old);
    }
    Push(std::move(step));
    run_ = Kind;
    runCol_ = Col;
    runRow_ = Row;
    Tell();
}

bool TEditHistory::TypedBack(const Step& S) const {
    const Op& op = S.ops.front();
    switch (op.kind) {
    case OpKind::Cell: {
        const TCellValue old = ValueOf(S, op);
        const std::u16string& now = state_.Grid.Cells(op.a, op.b);
        // A number is held without text, so it is formatted with its own separator before
        // comparing with what the grid shows.
        return old.IsNumber ? now == FormatGeneral(old.Number, NumberNotation{old.Separator})
                            : now == old.Text;
    }
    case OpKind::Name:
        return state_.Name.Text() == TextOf(S, op);
    case OpKind::FileLabel:
        return state_.FileLabel.Text() == TextOf(S, op);
    default:
        // Row operations never start a run.
        return false;
    }
}

void TEditHistory::Record(Step& S, const TGridEdit& Edit) {
    Op op;
    op.a = Edit.A;
    op.b = Edit.B;
    switch (Edit.Kind) {
    case TGridEditKind::CellText:
        op.kind = OpKind::Cell;
        // Numbers keep value and separator; texts go into the step's shared texts.
        if (Edit.Old->IsNumber) {
            op.isNumber = true;
            op.number = Edit.Old->Number;
            op.separator = Edit.Old->Separator;
        } else {
            PutText(S, op, Edit.Old->Text);
        }
        break;
    case TGridEditKind::RowCount:
        // Restore reads a as the row count to set back, and swaps it with the present one.
        op.kind = OpKind::RowCount;
        break;
    case TGridEditKind::RowsSwapped:
        op.kind = OpKind::RowsSwapped;
        break;
    case TGridEditKind::RowMoved:
        op.kind = OpKind::RowMoved;
        break;
    case TGridEditKind::CurrentCell:
        return;
    }
    S.ops.push_back(op);
}

void TEditHistory::Record(Step& S, OpKind Kind, const std::u16string& Old) {
    Op op;
    op.kind = Kind;
    PutText(S, op, Old);
    S.ops.push_back(op);
}

void TEditHistory::PutText(Step& S, Op& O, std::u16string_view Text) {
    // Offsets are 32-bit. A text that would push the total past that limit throws bad_alloc,
    // taking the same path as running out of memory, so callers call Lose.
    if (Text.size() > std::numeric_limits<uint32_t>::max() - S.texts.size()) {
        throw std::bad_alloc();
    }
    O.offset = static_cast<uint32_t>(S.texts.size());
    O.length = static_cast<uint32_t>(Text.size());
    S.texts.append(Text);
}

std::u16string_view TEditHistory::TextOf(const Step& S, const Op& O) {
    // The view points into S.texts and is only valid until texts grows or is replaced.
    return std::u16string_view(S.texts).substr(O.offset, O.length);
}

TCellValue TEditHistory::ValueOf(const Step& S, const Op& O) {
    if (O.isNumber) {
        // A number carries no text; a text carries number 0 and separator 0.
        return {{}, O.number, O.separator, true};
    }
    return {std::u16string(TextOf(S, O)), 0, 0, false};
}

TEditHistory::Step TEditHistory::NewStep(std::u16string Caption) const {
    Step step;
    step.caption = std::move(Caption);
    // Before and after start out alike; EndCommand sets the after position only for steps it
    // keeps.
    step.colBefore = step.colAfter = state_.Grid.Col();
    step.rowBefore = step.rowAfter = state_.Grid.Row();
    step.rowCountBefore = state_.Grid.RowCount();
    // The profile's name, version and flag are snapshotted here so that Changed can compare them
    // and Restore can swap them.
    step.name = state_.Profile.stName;
    step.version = state_.Profile.iVers;
    step.numericOk = state_.NumericOk;
    return step;
}

void TEditHistory::BeginCommand(std::u16string Caption) {
    current_ = NewStep(std::move(Caption));
    // A command ends any typing run, so typing after it is its own step.
    run_ = Run::None;
    mode_ = Mode::Command;
}

void TEditHistory::EndCommand() noexcept {
    // Idle comes first, so the grid events from here on are handled as idle edits again.
    mode_ = Mode::Idle;
    gridSub_.Mute(false);
    Step step = std::move(*current_);
    current_.reset();
    // The mark is taken out even when the step is lost, so it never carries over to a later
    // command.
    const bool mark = std::exchange(markAtEnd_, false);
    if (lost_) {
        Lose();
        return;
    }
    try {
        // Changed and Push can allocate, and since this runs in a destructor, a failure drops the
        // history instead of throwing.
        if (Changed(step)) {
            step.colAfter = state_.Grid.Col();
            step.rowAfter = state_.Grid.Row();
            Push(std::move(step));
            Tell();
        }
    } catch (...) {
        Lose();
        return;
    }
    if (mark) {
        // After a push this is the new step's id; when nothing changed, it is the id of the state
        // before, which is the same state.
        savedId_ = StateId();
    }
}

// Whether the state differs from before the step. Kept fields that came out the same are let go.
bool TEditHistory::Changed(Step& S) {
    // Any difference in the profile's scalars makes the step count as changed.
    bool changed = S.name != state_.Profile.stName || S.version != state_.Profile.iVers ||
                   S.numericOk != state_.NumericOk;
    if (S.table) {
        // A table that came out the same is released now, so it costs no memory.
        if (state_.Grid.SameContent(*S.table)) {
            S.table.reset();
        } else {
            changed = true;
        }
    }
    if (S.rows) {
        const Rows& rows = *S.rows;
        const std::vector<std::vector<float>>& now = state_.Profile.xyData;
        // The row count is checked first, then each row's size, then its bits, so a NaN equals the
        // same NaN.
        bool same = rows.Count == now.size();
        std::size_t at = 0;
        for (std::size_t r = 0; same && r < now.size(); ++r) {
            // An empty Sizes means every row is a pair.
            const std::size_t size = rows.Sizes.empty() ? 2 : rows.Sizes[r];
            // A pair, nearly every row, is compared with a size the compiler knows.
            same = size == now[r].size() &&
                   (size == 2 ? std::memcmp(&rows.Values[at], now[r].data(), 2 * sizeof(float)) == 0
                              : size == 0 || std::memcmp(&rows.Values[at], now[r].data(),
                                                         size * sizeof(float)) == 0);
            at += size;
        }
        if (same) {
            S.rows.reset();
        }
        changed = changed || !same;
    }
    if (S.freqs) {
        // gains was taken together with freqs and is set whenever freqs is.
        if (SameBits(*S.freqs, state_.Points.DatenXYZ[0]) &&
            SameBits(*S.gains, state_.Points.DatenXYZ[1])) {
            S.freqs.reset();
            S.gains.reset();
        } else {
            changed = true;
        }
    }
    if (S.series) {
        const TSeriesPoints& old = *S.series;
        const TLineSeries& now = state_.Series;
        if (S.seriesCount == now.Count() && SameBits(old.X, now.XValues()) &&
            SameBits(old.Y, now.YValues()) && old.Title == now.Title() &&
            SameList(old.Labels, now.Labels(), std::u16string()) &&
            SameList(old.Colors, now.Colors(), TLineSeries::Color)) {
            S.series.reset();
        } else {
            changed = true;
        }
    }
    // A row count change shows even when no RowCount op was logged, for example while the table
    // was held whole.
    if (changed || state_.Grid.RowCount() != S.rowCountBefore) {
        return true;
    }
    // Rows exchanged or moved always show: the commands move rows only to put them in another
    // order. Cells and fields changed when their first recorded text differs from the present.
    std::vector<std::vector<bool>> seen;
    bool nameSeen = false;
    bool labelSeen = false;
    for (const Op& op : S.ops) {
        switch (op.kind) {
        case OpKind::RowsSwapped:
        case OpKind::RowMoved:
            return true;
        case OpKind::RowCount:
            break;
        case OpKind::Cell: {
            const auto col = static_cast<std::size_t>(op.a);
            const auto row = static_cast<std::size_t>(op.b);
            if (seen.size() <= col) {
                seen.resize(col + 1);
            }
            if (seen[col].size() <= row) {
                // Rows grow by doubling, so many cells in one column cost few reallocations.
                seen[col].resize(std::max(row + 1, seen[col].size() * 2));
            }
            if (!seen[col][row]) {
                seen[col][row] = true;
                const std::u16string& now = state_.Grid.Cells(op.a, op.b);
                const bool same =
                    op.isNumber ? now == FormatGeneral(op.number, NumberNotation{op.separator})
                                : now == TextOf(S, op);
                if (!same) {
                    return true;
                }
            }
            break;
        }
        case OpKind::Name:
        case OpKind::FileLabel: {
            bool& fieldSeen = op.kind == OpKind::Name ? nameSeen : labelSeen;
            const TTextField& field = op.kind == OpKind::Name ? state_.Name : state_.FileLabel;
            if (!fieldSeen) {
                fieldSeen = true;
                if (field.Text() != TextOf(S, op)) {
                    return true;
                }
            }
            break;
        }
        }
    }
    // No differences were found, so EndCommand discards the step.
    return false;
}

void TEditHistory::Push(Step&& S) {
    // The values the step can rebuild are released before it is measured, so bytes counts what it
    // really holds.
    Shrink(S);
    S.bytes = SizeOf(S);
    S.id = nextId_++;
    // A new step makes the taken-back steps unreachable, so they and their bytes go.
    for (const Step& s : undone_) {
        bytes_ -= s.bytes;
    }
    undone_.clear();
    done_.push_back(std::move(S));
    bytes_ += done_.back().bytes;
    // Side::Done keeps the new step even when it alone is over the byte limit.
    Limit(Side::Done);
}

// Each side is a chain from the present outward, so only its far end can go: the redo step
// taken back first, the undo step done first. The newest step stays even when it alone is over
// the limit.
void TEditHistory::Limit(Side Kept) {
    // For example, with 100 steps allowed, 60 done and 41 undone after an Undo, one redo step is
    // dropped: the one farthest from the present.
    while (done_.size() + undone_.size() > maxSteps_ ||
           (bytes_ > maxBytes_ && done_.size() + undone_.size() > 1)) {
        if (undone_.size() > (Kept == Side::Undone ? 1u : 0u)) {
            bytes_ -= undone_.front().bytes;
            undone_.pop_front();
        } else if (done_.size() > (Kept == Side::Done ? 1u : 0u)) {
            // The dropped step's id now names the oldest state still reachable. With done ids 3, 4
            // and 5, dropping 3 makes baseId_ 3, the state before step 4.
            baseId_ = done_.front().id;
            bytes_ -= done_.front().bytes;
            done_.pop_front();
        } else {
            // Only the kept step is left, so the limits can yield no more.
            break;
        }
    }
}

void TEditHistory::Restore(Step& S, bool Back) {
    struct Restoring {
        explicit Restoring(Mode& M) : mode(M) { mode = Mode::Restoring; }
        // Sets Idle on every exit, throws included; Restore runs only from Undo and Redo, which
        // run while idle.
        ~Restoring() { mode = Mode::Idle; }
        Mode& mode;
    } restoring(mode_);

    // Values released by Shrink must exist again before they can be swapped.
    Unshrink(S);
    TStringGrid& grid = state_.Grid;
    // The step's texts are written anew: each op now holds the other side.
    std::u16string texts;
    const auto keep = [&](Op& op, std::u16string_view text) {
        op.offset = static_cast<uint32_t>(texts.size());
        op.length = static_cast<uint32_t>(text.size());
        texts.append(text);
    };
    const auto apply = [&](Op& op) {
        switch (op.kind) {
        case OpKind::Cell: {
            // The present value is read before the held one is written; the op then keeps the
            // present value for the next restore.
            const TCellValue now = grid.CellValue(op.a, op.b);
            grid.SetCellValue(op.a, op.b, ValueOf(S, op));
            op.isNumber = now.IsNumber;
            op.number = now.Number;
            op.separator = now.Separator;
            keep(op, now.Text);
            break;
        }
        case OpKind::RowCount: {
            const int32_t now = grid.RowCount();
            grid.SetRowCount(op.a);
            op.a = now;
            break;
        }
        case OpKind::RowsSwapped:
            // Exchanging two rows undoes itself, so the op stays as it is.
            grid.ExchangeRows(op.a, op.b);
            break;
        case OpKind::RowMoved:
            // A move is reversed by moving from b back to a.
            if (Back) {
                grid.MoveRow(op.b, op.a);
            } else {
                grid.MoveRow(op.a, op.b);
            }
            break;
        case OpKind::Name:
        case OpKind::FileLabel: {
            TTextField& field = op.kind == OpKind::Name ? state_.Name : state_.FileLabel;
            std::u16string now = field.Text();
            field.SetText(std::u16string(TextOf(S, op)));
            keep(op, now);
            break;
        }
        }
    };
    {
        TGridUpdateScope update(grid);
        // Ops logged before TakeTable apply to the table as it stood when it was taken. Going
        // back, that table is swapped in first and the ops are undone in reverse; going forward,
        // the ops are redone first and the final table is swapped in after them.
        if (Back) {
            if (S.table) {
                grid.SwapContent(*S.table);
            }
            for (auto op = S.ops.rbegin(); op != S.ops.rend(); ++op) {
                apply(*op);
            }
        } else {
            for (Op& op : S.ops) {
                apply(op);
            }
            if (S.table) {
                grid.SwapContent(*S.table);
            }
        }
    }
    S.texts = std::move(texts);

    TSoundProfil& profile = state_.Profile;
    if (S.rows) {
        // The present rows are flattened, the held ones are written into the profile's existing
        // row storage, and the step keeps the present rows.
        Rows current = Flatten(profile.xyData);
        ExpandInto(*S.rows, profile.xyData);
        *S.rows = std::move(current);
    }
    if (S.freqs) {
        S.freqs->swap(state_.Points.DatenXYZ[0]);
        S.gains->swap(state_.Points.DatenXYZ[1]);
    }
    if (S.series) {
        TSeriesPoints points = std::move(*S.series);
        // After the swap the step holds the series as it stood and recompacts it.
        state_.Series.SwapPoints(points);
        S.seriesCount = points.X.size();
        S.series = Compact(std::move(points));
    }
    std::swap(S.name, profile.stName);
    std::swap(S.version, profile.iVers);
    std::swap(S.numericOk, state_.NumericOk);
    // Going back restores the cursor from before the step; going forward, the cursor from after
    // it.
    grid.SelectCell(Back ? S.colBefore : S.colAfter, Back ? S.rowBefore : S.rowAfter);
    // The values the other side can rebuild are released again, and the step's size is recounted
    // because the two sides differ.
    Shrink(S);

    bytes_ -= S.bytes;
    S.bytes = SizeOf(S);
    bytes_ += S.bytes;
}

TEditHistory::Rows TEditHistory::Flatten(const std::vector<std::vector<float>>& Source) {
    Rows rows;
    // For example, {{1,2},{3,4},{5}} gives Values {1,2,3,4,5}, Sizes {2,2,1} and Count 3. All
    // pairs give an empty Sizes, and no rows give Count 0.
    rows.Count = Source.size();
    rows.Values.reserve(Source.size() * 2);
    // One pass: the sizes are kept from the first row that is not a pair on.
    bool pairs = true;
    for (std::size_t r = 0; r < Source.size(); ++r) {
        const std::vector<float>& row = Source[r];
        if (row.size() != 2 && pairs) {
            pairs = false;
            rows.Sizes.reserve(Source.size());
            rows.Sizes.assign(r, 2);
        }
        if (row.size() == 2) {
            rows.Values.push_back(row[0]);
            rows.Values.push_back(row[1]);
        } else {
            rows.Values.insert(rows.Values.end(), row.begin(), row.end());
        }
        if (!pairs) {
            rows.Sizes.push_back(static_cast<uint32_t>(row.size()));
        }
    }
    return rows;
}

void TEditHistory::ExpandInto(const Rows& Source, std::vector<std::vector<float>>& Target) {
    const auto sizeOf = [&Source](std::size_t r) {
        return Source.Sizes.empty() ? std::size_t{2} : std::size_t{Source.Sizes[r]};
    };
    // Every row gets its room first: running out of it leaves Target as it was.
    const std::size_t before = Target.size();
    try {
        // The target only grows here; a shorter Source shrinks it after the reserves succeed.
        if (Source.Count > before) {
            Target.resize(Source.Count);
        }
        for (std::size_t r = 0; r < Source.Count; ++r) {
            Target[r].reserve(sizeOf(r));
        }
    } catch (...) {
        // Rows added here are removed again; rows that existed before keep their values.
        Target.resize(before);
        throw;
    }
    // Shrinks to Count when Source has fewer rows.
    Target.resize(Source.Count);
    std::size_t at = 0;
    for (std::size_t r = 0; r < Source.Count; ++r) {
        const auto first = Source.Values.begin() + static_cast<std::ptrdiff_t>(at);
        // Each row's room was reserved above, so the copying needs no more room.
        Target[r].assign(first, first + static_cast<std::ptrdiff_t>(sizeOf(r)));
        at += sizeOf(r);
    }
}

// Labels and colours are mostly the defaults: those are not kept one by one.
TSeriesPoints TEditHistory::Compact(TSeriesPoints Points) {
    if (std::all_of(Points.Labels.begin(), Points.Labels.end(),
                    [](const std::u16string& label) { return label.empty(); })) {
        // A fresh empty vector releases the storage, which clear would keep.
        Points.Labels = std::vector<std::u16string>();
    }
    if (std::all_of(Points.Colors.begin(), Points.Colors.end(),
                    [](TColor color) { return color == TLineSeries::Color; })) {
        Points.Colors = std::vector<TColor>();
    }
    return Points;
}

// The points a profile shows are its rows with two values or more, and the series shows the points
// in order of frequency: held by a step that replaced them, they mostly are just that again.
void TEditHistory::Shrink(Step& S) {
    // Without points there is nothing to rebuild from; with pointsFromRows, the step is already
    // shrunk.
    if (!S.freqs || S.pointsFromRows) {
        return;
    }
    const std::vector<float>& freqs = *S.freqs;
    const std::vector<float>& gains = *S.gains;
    // The series can be rebuilt only when it has no labels or colours of its own and one point per
    // frequency.
    if (S.series && !S.seriesFromPoints && S.series->Labels.empty() && S.series->Colors.empty() &&
        S.seriesCount == freqs.size() && freqs.size() == gains.size()) {
        const std::vector<double>& x = S.series->X;
        const std::vector<double>& y = S.series->Y;
        bool same = true;
        for (std::size_t i = 0; same && i < freqs.size(); ++i) {
            // Bits are compared after widening each float to double, so a NaN matches and -0 does
            // not match 0.
            same = std::bit_cast<uint64_t>(x[i]) ==
                       std::bit_cast<uint64_t>(static_cast<double>(freqs[i])) &&
                   std::bit_cast<uint64_t>(y[i]) ==
                       std::bit_cast<uint64_t>(static_cast<double>(gains[i]));
        }
        if (same) {
            S.series->X = std::vector<double>();
            S.series->Y = std::vector<double>();
            S.seriesFromPoints = true;
        }
    }
    if (!S.rows || freqs.size() != gains.size()) {
        return;
    }
    const Rows& rows = *S.rows;
    std::size_t at = 0;
    std::size_t point = 0;
    // Rows with two values or more give one point from their first two values; shorter rows give
    // none. For example, {{100,1},{5},{200,2,9}} gives (100,1) and (200,2).
    for (std::size_t r = 0; r < rows.Count; ++r) {
        const std::size_t size = rows.Sizes.empty() ? 2 : rows.Sizes[r];
        if (size >= 2) {
            // A point mismatch, or more points in the rows than freqs holds, keeps the values.
            if (point == freqs.size() ||
                std::bit_cast<uint32_t>(rows.Values[at]) != std::bit_cast<uint32_t>(freqs[point]) ||
                std::bit_cast<uint32_t>(rows.Values[at + 1]) !=
                    std::bit_cast<uint32_t>(gains[point])) {
                return;
            }
            ++point;
        }
        at += size;
    }
    // Also needed when freqs has points that no row gave.
    if (point == freqs.size()) {
        *S.freqs = std::vector<float>();
        *S.gains = std::vector<float>();
        S.pointsFromRows = true;
    }
}

void TEditHistory::Unshrink(Step& S) {
    // Points are rebuilt before the series, which is built from them; this is the reverse of the
    // order Shrink uses.
    if (S.pointsFromRows) {
        const Rows& rows = *S.rows;
        std::vector<float> freqs;
        std::vector<float> gains;
        freqs.reserve(rows.Count);
        gains.reserve(rows.Count);
        std::size_t at = 0;
        for (std::size_t r = 0; r < rows.Count; ++r) {
            const std::size_t size = rows.Sizes.empty() ? 2 : rows.Sizes[r];
            if (size >= 2) {
                freqs.push_back(rows.Values[at]);
                gains.push_back(rows.Values[at + 1]);
            }
            at += size;
        }
        *S.freqs = std::move(freqs);
        *S.gains = std::move(gains);
        S.pointsFromRows = false;
    }
    if (S.seriesFromPoints) {
        // Each float is widened to double, matching the comparison Shrink made.
        S.series->X.assign(S.freqs->begin(), S.freqs->end());
        S.series->Y.assign(S.gains->begin(), S.gains->end());
        S.seriesFromPoints = false;
    }
}

// A table held whole counts only with what it no longer shares with the grid.
std::size_t TEditHistory::SizeOf(const Step& S) const {
    // sizeof(Step) counts the fixed part; the step's vectors and strings add their reserved
    // storage.
    std::size_t bytes =
        sizeof(Step) + HeapOf(S.caption) + HeapOf(S.ops) + HeapOf(S.texts) + HeapOf(S.name);
    if (S.table) {
        bytes += state_.Grid.HeldBytes(*S.table);
    }
    if (S.rows) {
        bytes += HeapOf(S.rows->Values) + HeapOf(S.rows->Sizes);
    }
    if (S.freqs) {
        bytes += HeapOf(*S.freqs) + HeapOf(*S.gains);
    }
    if (S.series) {
        const TSeriesPoints& p = *S.series;
        bytes += HeapOf(p.X) + HeapOf(p.Y) + HeapOf(p.Labels) + HeapOf(p.Colors) + HeapOf(p.Title);
        // The vector's capacity counts only the string objects, so each label's own storage is
        // added separately.
        for (const std::u16string& label : p.Labels) {
            bytes += HeapOf(label);
        }
    }
    return bytes;
}
