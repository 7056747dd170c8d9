/*
 * Presents a row source to Qt's views as a flat list whose rows are fetched on demand, never
 * copied. The source reports its changes after making them, so rows_ holds the count the view was
 * last told, and a pending shift (pendingFirst_, pendingCount_) maps the view's old row numbers
 * onto the changed list while a begin call is running. Each insert or remove sets that shift,
 * calls begin, clears the shift, updates rows_ and then calls end, in that order.
 */
#include "starlistmodel.h"

#include <QBrush>
#include <QColor>
#include <QFont>

StarListModel::StarListModel(QObject* parent) : QAbstractListModel(parent) {}

void StarListModel::SetSource(const zb::ListRowSource* source) {
    source_ = source;
    RowsReset();
}

int StarListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

// With rows 2 to 4 being removed (pendingCount_ -3), view row 3 gives -1 and view row 6 gives 3;
// with two rows inserted at 2, view row 2 gives 4.
int StarListModel::SourceRow(int row) const {
    // Between a begin and an end call the view still counts the rows as they were; the list
    // has already changed, so those rows are found where they now are.
    if (row < 0 || row >= rows_) return -1;
    if (pendingCount_ != 0 && row >= pendingFirst_) {
        if (pendingCount_ < 0 && row < pendingFirst_ - pendingCount_) return -1;  // being removed
        row += pendingCount_;
    }
    return row < source_->RowCount() ? row : -1;
}

QVariant StarListModel::data(const QModelIndex& index, int role) const {
    if (source_ == nullptr || !index.isValid()) return {};
    const int row = SourceRow(index.row());
    if (row < 0) return {};
    switch (role) {
        case Qt::DisplayRole:
            return QString::fromStdString(source_->RowText(row));
        case Qt::ForegroundRole:
            return QBrush(QColor::fromRgb(static_cast<QRgb>(source_->RowStyleOf(row).rgb)));
        case Qt::FontRole: {
            // Rows that are not bold return nothing, so the view's own font applies.
            if (!source_->RowStyleOf(row).bold) return {};
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        default:
            return {};
    }
}

void StarListModel::RowsReset() {
    beginResetModel();
    rows_ = source_ != nullptr ? source_->RowCount() : 0;
    endResetModel();
}

void StarListModel::RowsInserted(int first, int count) {
    if (count <= 0) return;
    pendingFirst_ = first;
    pendingCount_ = count;
    beginInsertRows(QModelIndex(), first, first + count - 1);
    // From here on the view is counting the new rows, so its row numbers already match the list
    // and need no shift.
    pendingCount_ = 0;
    rows_ += count;
    endInsertRows();
}

void StarListModel::RowsRemoved(int first, int count) {
    if (count <= 0) return;
    pendingFirst_ = first;
    pendingCount_ = -count;
    beginRemoveRows(QModelIndex(), first, first + count - 1);
    pendingCount_ = 0;
    rows_ -= count;
    endRemoveRows();
}

void StarListModel::RowsChanged(int first, int count) {
    if (count <= 0) return;
    // No shift is applied here: only insertions and removals set one, so row numbers are the
    // list's own.
    emit dataChanged(index(first), index(first + count - 1));
}

void StarListModel::CurrentRowChanged(int row) {
    currentRow_ = row;
    emit currentRowChanged(row);
}
