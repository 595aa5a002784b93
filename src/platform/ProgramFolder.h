#pragma once

#include <QString>

// The folder every data file of the program is found in. Components take it
// as a parameter; only the application's entry decides where it is.
namespace platform {

class ProgramFolder {
public:
    explicit ProgramFolder(QString path) : m_path(std::move(path)) {}

    // The executable's folder when it holds the shipped data and can be
    // written; otherwise a per-user data folder, filled from the shipped files
    // on first use (existing files there are never overwritten).
    static ProgramFolder resolve(const QString& executableFolder);

    const QString& path() const { return m_path; }
    QString file(const QString& name) const;

    // The file whose presence says a folder holds the shipped data.
    static QString markerFile() { return QStringLiteral("start.rtf"); }

private:
    QString m_path;
};

} // namespace platform
