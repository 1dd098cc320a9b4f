/*
 * Keeps a two-way link between the series' points and the table's rows: rows_ gives each point its
 * row, byRow_ gives each row its point, and identity_ stands for a leading run where point k is
 * row k + 1 without writing either vector. LinkRows builds the link by pairing the series' points
 * with the source's points through Pair. OnGrid then moves the link along with the grid's row
 * edits, and InsertPoint and ErasePoint move it along with the series' own changes. Every step
 * that changes the vectors first calls WriteOut, so that an identity link is written out before it
 * is edited. Listen mutes the grid subscription while no point is linked.
 */
#include "chart_rows.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numeric>
#include <tuple>
#include <utility>

namespace {

// One bit pattern per value, NaN as one; the order only has to be the same on both sides.
uint32_t Key(float Value) {
    // Every NaN gets the same key, so NaNs pair with each other; other values compare by their
    // exact bits, so 0 and -0 differ.
    return std::isnan(Value) ? 0x7FC00000u : std::bit_cast<uint32_t>(Value);
}

using TPointKey = std::tuple<uint32_t, uint32_t, std::size_t>;

// Which source point each point of the series is, or nothing when the series shows other points;
// an empty list when each point is the source's point of the same index. Equal points keep their
// order on both sides, so the pairing is exact.
std::optional<std::vector<std::size_t>>
Pair(const TLineSeries& Series, const std::vector<float>& Freqs, const std::vector<float>& Gains) {
    // Only the first min(X, Y) source points count, and the series must hold exactly that many, or
    // nothing pairs.
    const std::size_t count = std::min(Freqs.size(), Gains.size());
    if (Series.Count() != count) {
        return std::nullopt;
    }
    // The series holds the source's points as 64-bit values of the same floats, mostly already
    // in the source's order.
    const std::vector<double>& xs = Series.XValues();
    const std::vector<double>& ys = Series.YValues();
    // Compared a piece at a time, without a branch per point.
    constexpr std::size_t kPiece = 4096;
    bool inOrder = true;
    // Fast path: when every point matches the source point at the same index, the empty result
    // means identity.
    for (std::size_t from = 0; from < count && inOrder; from += kPiece) {
        const std::size_t to = std::min(count, from + kPiece);
        bool differ = false;
        for (std::size_t i = from; i < to; ++i) {
            differ |= Key(static_cast<float>(xs[i])) != Key(Freqs[i]);
            differ |= Key(static_cast<float>(ys[i])) != Key(Gains[i]);
        }
        inOrder = !differ;
    }
    if (inOrder) {
        return std::vector<std::size_t>();
    }
    std::vector<std::size_t> source(count);
    std::vector<TPointKey> shown(count);
    std::vector<TPointKey> handed(count);
    // The index is the third key, so equal points keep their order after the sort and the k-th
    // duplicate on one side pairs with the k-th on the other. Example: series (2,1),(1,5) against
    // source (1,5),(2,1) gives source = {1, 0}.
    for (std::size_t i = 0; i < count; ++i) {
        shown[i] = {Key(static_cast<float>(xs[i])), Key(static_cast<float>(ys[i])), i};
        handed[i] = {Key(Freqs[i]), Key(Gains[i]), i};
    }
    std::sort(shown.begin(), shown.end());
    std::sort(handed.begin(), handed.end());
    for (std::size_t i = 0; i < count; ++i) {
        const auto& [sx, sy, point] = shown[i];
        const auto& [hx, hy, index] = handed[i];
        // Any key that differs after sorting means the series shows other points than the source.
        if (sx != hx || sy != hy) {
            return std::nullopt;
        }
        source[point] = index;
    }
    return source;
}

} // namespace

TChartRows::TChartRows(TStringGrid& Grid, const TLineSeries& Series, int32_t GainCol)
    : grid_(Grid), series_(Series), gainCol_(GainCol),
      gridSub_(Grid.Edits.Subscribe([this](const TGridEdit& Edit) { OnGrid(Edit); })) {
    Listen();
}

void TChartRows::Listen() {
    // The grid's edits are muted while no point has a row, so OnGrid's work is skipped then.
    gridSub_.Mute(rows_.empty() && identity_ == 0);
}

void TChartRows::WriteOut() {
    if (identity_ == 0) {
        return;
    }
    // Example: identity_ = 3 becomes rows_ {1,2,3} and byRow_ {kNone,0,1,2}, with row 0 the
    // header.
    rows_.resize(identity_);
    std::iota(rows_.begin(), rows_.end(), 1);
    byRow_.resize(identity_ + 1);
    byRow_[0] = kNone;
    std::iota(byRow_.begin() + 1, byRow_.end(), 0);
    identity_ = 0;
}

void TChartRows::Link(const TDatentyp& Source, std::vector<int32_t> Rows) {
    LinkRows(Source, &Rows);
}

void TChartRows::Link(const TDatentyp& Source) {
    LinkRows(Source, nullptr);
}

void TChartRows::LinkRows(const TDatentyp& Source, const std::vector<int32_t>* Rows) {
    Forget();
    const std::optional<std::vector<std::size_t>> source =
        Pair(series_, Source.DatenXYZ[0], Source.DatenXYZ[1]);
    const std::size_t count = series_.Count();
    // Forget has already run, so a failed pairing or too short a Rows list leaves every point
    // without a row.
    if (!source || (Rows && Rows->size() < count)) {
        return;
    }
    // The identity shortcut needs rows 1..count to exist below the header; otherwise nothing is
    // linked.
    if (!Rows && source->empty() && count > 0) {
        if (count < static_cast<std::size_t>(grid_.RowCount())) {
            identity_ = count;
            Listen();
        }
        return;
    }
    // Returning early from this loop leaves everything unlinked, because rows_ and byRow_ are
    // assigned only after every row has been checked for range and duplicates.
    std::vector<int32_t> byRow(static_cast<std::size_t>(grid_.RowCount()), kNone);
    std::vector<int32_t> rows(count);
    for (std::size_t point = 0; point < count; ++point) {
        const std::size_t shown = source->empty() ? point : (*source)[point];
        const int32_t row = Rows ? (*Rows)[shown] : static_cast<int32_t>(shown + 1);
        if (row < 1 || row >= grid_.RowCount() || byRow[static_cast<std::size_t>(row)] != kNone) {
            return;
        }
        rows[point] = row;
        byRow[static_cast<std::size_t>(row)] = static_cast<int32_t>(point);
    }
    rows_ = std::move(rows);
    byRow_ = std::move(byRow);
    Listen();
}

void TChartRows::Forget() {
    identity_ = 0;
    rows_.clear();
    byRow_.clear();
    Listen();
}

void TChartRows::Reach(int32_t Row) {
    // byRow_ may end before the table, so it is extended with kNone before a row past its end is
    // indexed.
    if (static_cast<std::size_t>(Row) >= byRow_.size()) {
        byRow_.resize(static_cast<std::size_t>(Row) + 1, kNone);
    }
}

void TChartRows::Renumber(int32_t First, int32_t Last) {
    for (int32_t row = First; row <= Last; ++row) {
        if (const int32_t point = byRow_[static_cast<std::size_t>(row)]; point != kNone) {
            rows_[static_cast<std::size_t>(point)] = row;
        }
    }
}

void TChartRows::OnGrid(const TGridEdit& Edit) {
    if (rows_.empty() && identity_ == 0) {
        return;
    }
    switch (Edit.Kind) {
    case TGridEditKind::RowCount: {
        WriteOut();
        // Rows behind the new end are gone for good: the rows a higher count shows again are
        // the Append's and Insert's new rows, whatever texts they show.
        const auto end = static_cast<std::size_t>(grid_.RowCount());
        // Points on rows cut off by a lower count lose their row for good, even if the count grows
        // again.
        for (std::size_t row = end; row < byRow_.size(); ++row) {
            if (byRow_[row] != kNone) {
                rows_[static_cast<std::size_t>(byRow_[row])] = kNone;
            }
        }
        if (byRow_.size() > end) {
            byRow_.resize(end);
        }
        break;
    }
    case TGridEditKind::RowsSwapped:
        WriteOut();
        Reach(std::max(Edit.A, Edit.B));
        std::swap(byRow_[static_cast<std::size_t>(Edit.A)],
                  byRow_[static_cast<std::size_t>(Edit.B)]);
        Renumber(Edit.A, Edit.A);
        Renumber(Edit.B, Edit.B);
        break;
    case TGridEditKind::RowMoved: {
        WriteOut();
        const int32_t first = std::min(Edit.A, Edit.B);
        const int32_t last = std::max(Edit.A, Edit.B);
        Reach(last);
        const auto from = byRow_.begin() + Edit.A;
        const auto to = byRow_.begin() + Edit.B;
        // Example A=2, B=5: the point at row 2 goes to row 5 and rows 3..5 each move up one. For
        // A=5, B=2 the point at 5 goes to 2 and rows 2..4 move down one.
        if (Edit.A < Edit.B) {
            std::rotate(from, from + 1, to + 1);
        } else {
            std::rotate(to, from, from + 1);
        }
        Renumber(first, last);
        break;
    }
    // Typing into a cell or moving the current cell leaves every link alone.
    case TGridEditKind::CellText:
    case TGridEditKind::CurrentCell:
        break;
    }
}

std::optional<int32_t> TChartRows::RowOf(std::size_t Point) const {
    // The identity prefix is answered without touching the vectors.
    if (Point < identity_) {
        return static_cast<int32_t>(Point + 1);
    }
    if (Point >= rows_.size() || rows_[Point] == kNone) {
        return std::nullopt;
    }
    return rows_[Point];
}

bool TChartRows::SelectRowOf(std::size_t Point) {
    const std::optional<int32_t> row = RowOf(Point);
    return row && grid_.SelectCell(gainCol_, *row);
}

void TChartRows::InsertPoint(std::size_t Point, int32_t Row) {
    WriteOut();
    // The series already holds the new point, so rows_ is one shorter than it. An empty, unlinked
    // series passes this check, because 0 + 1 equals the count of 1.
    if (rows_.size() + 1 != series_.Count() || Point > rows_.size() || Row < 1 ||
        Row >= grid_.RowCount()) {
        Forget();
        return;
    }
    Reach(Row);
    if (byRow_[static_cast<std::size_t>(Row)] != kNone) {
        Forget(); // a row stands for one point
        return;
    }
    // Points at or after Point move up one index before the new row takes Point.
    for (int32_t& point : byRow_) {
        point += point != kNone && point >= static_cast<int32_t>(Point) ? 1 : 0;
    }
    rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(Point), Row);
    byRow_[static_cast<std::size_t>(Row)] = static_cast<int32_t>(Point);
    Listen();
}

void TChartRows::ErasePoint(std::size_t Point) {
    WriteOut();
    // The series has already lost the point, so rows_ is one longer than it.
    if (rows_.size() != series_.Count() + 1 || Point >= rows_.size()) {
        Forget();
        return;
    }
    if (const int32_t row = rows_[Point]; row != kNone) {
        byRow_[static_cast<std::size_t>(row)] = kNone;
    }
    // Points after the erased one move down one index, so byRow_ keeps matching rows_ after the
    // erase.
    for (int32_t& point : byRow_) {
        point -= point != kNone && point > static_cast<int32_t>(Point) ? 1 : 0;
    }
    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(Point));
    Listen();
}
