/*
 * Serves packed words as list rows, turning a row into text only when a view asks for it. A
 * non-empty notice takes row 0 and pushes every word down one. Each change goes through Qt's
 * begin/end insert, remove or reset calls so attached views follow.
 */
#include "exchange/WordListModel.h"

#include "platform/OutsideText.h"

#include <limits>

namespace exchange {

void WordListModel::append(const PackedTexts& words)
{
    // An empty batch would make an insert range whose last row comes before its first.
    if (words.isEmpty())
        return;
    const int first = rowCount();
    beginInsertRows({}, first, first + int(words.size()) - 1);
    m_words.append(words);
    m_words.squeeze();
    endInsertRows();
}

void WordListModel::clear()
{
    beginResetModel();
    m_words.clear();
    m_notice.clear();
    endResetModel();
}

void WordListModel::setNotice(const QString& line)
{
    // The notice row neither comes nor goes, so only its text changes, and only a shown one needs
    // repainting.
    if (line.isEmpty() == m_notice.isEmpty()) {
        m_notice = line;
        if (!line.isEmpty())
            emit dataChanged(index(0), index(0));
    } else if (line.isEmpty()) {
        beginRemoveRows({}, 0, 0);
        m_notice.clear();
        endRemoveRows();
    } else {
        beginInsertRows({}, 0, 0);
        m_notice = line;
        endInsertRows();
    }
    if (!line.isEmpty())
        emit noticeShown(index(0));
}

int WordListModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    // Clamped to int, the type Qt counts rows in.
    return int(std::min<qsizetype>(m_words.size() + noticeRows(), std::numeric_limits<int>::max()));
}

QVariant WordListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole: return lineAt(index.row());
    // A word is a contributor's: its tool tip, which Qt would read as markup
    // when it looks like some, shows it as typed.
    case Qt::ToolTipRole: return platform::plainTip(lineAt(index.row()));
    default: return {};
    }
}

QString WordListModel::lineAt(int row) const
{
    // With a notice, row 0 gives it and row 1 gives word 0; without one, row 0 is word 0.
    const int word = row - noticeRows();
    return word < 0 ? m_notice : m_words.at(word).toString();
}

} // namespace exchange
