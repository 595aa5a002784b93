#pragma once

#include "exchange/PackedTexts.h"

#include <QAbstractListModel>
#include <QString>

// The new words listed on the service, as the missing-words window shows
// them: each row read from the packed texts when it is drawn, so a list of
// every word on the service (270,000 of them) costs the window no item of
// its own a word (a list widget's item costs some 230 bytes). While a
// listing arrives, a first line says how far it has got.
namespace exchange {

class WordListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    // Adds the words after those listed.
    void append(const PackedTexts& words);
    void clear();
    // The line shown first while a listing arrives; empty for none. Each
    // line set is told by noticeShown(), so that a view scrolled down the
    // list brings it into sight.
    void setNotice(const QString& line);
    qsizetype words() const { return m_words.size(); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

signals:
    void noticeShown(const QModelIndex& notice);

private:
    int noticeRows() const { return m_notice.isEmpty() ? 0 : 1; }
    // The notice or the word a row shows.
    QString lineAt(int row) const;

    PackedTexts m_words;
    QString m_notice;
};

} // namespace exchange
