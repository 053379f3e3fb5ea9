// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "workspace/filesystem/KVDesktopApplications.h"

#include "platform/FileReader.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QMimeDatabase>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QUrl>

#include <algorithm>

namespace {

// One group of a key file ("[Desktop Entry]"): its keys with their raw values.
using KeyGroup = QHash<QString, QString>;

// The groups of a desktop entry or mimeapps.list file by name; the first of a repeated group
// or key counts.
QHash<QString, KeyGroup> readKeyFile(const QString& path) {
    // Every failure gives an empty result, so callers need no error path: to them a file that is
    // missing, too large or unreadable looks like one without the group they want.
    QHash<QString, KeyGroup> groups;
    // A desktop entry is a few kilobytes; anything far larger is no entry. Only a regular file
    // is read: a named pipe left among the entries would hold the menu for ever.
    if (QFileInfo(path).size() > 1024 * 1024)
        return groups;
    const platform::Result<QByteArray> text = platform::readRegularFile(path);
    if (!text)
        return groups;
    // The group that key lines go to; null before the first header and inside a repeated group,
    // whose lines are then skipped. It points into the hash, which an insertion may rearrange, but
    // groups grows only at a header, where this pointer is set anew.
    KeyGroup* current = nullptr;
    QSet<QString> seenGroups;
    for (const QByteArray& rawLine : text.value().split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            // Cuts off both brackets: "[Desktop Entry]" has 15 characters, and the 13 from index 1
            // are the name.
            const QString name = line.mid(1, line.size() - 2);
            current = seenGroups.contains(name) ? nullptr : &groups[name];
            seenGroups.insert(name);
            continue;
        }
        // The first "=" divides the line, so a value may hold more of them: "Exec=env A=1 app"
        // gives the key "Exec" and the value "env A=1 app". A position of -1 means there is no
        // "=", and 0 an empty key; both lines are skipped.
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (!current || equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed();
        // Keys keep their language suffix, so "Name" and "Name[pt]" are two keys here and
        // localizedValue can choose between them. Values stay escaped, because a list has to be
        // split before its escapes are undone.
        if (!current->contains(key))
            current->insert(key, line.mid(equals + 1).trimmed());
    }
    return groups;
}

// A string value with its escapes undone: \s \n \t \r \\.
QString unescapedString(const QString& value) {
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        // A backslash at the very end has nothing to escape and is kept.
        if (c != QLatin1Char('\\') || i + 1 == value.size()) {
            out += c;
            continue;
        }
        // Takes both characters of the pair at once, so an escaped backslash followed by "n" gives
        // a backslash and an "n", not a line break.
        const QChar next = value.at(++i);
        switch (next.unicode()) {
        case 's':
            out += QLatin1Char(' ');
            break;
        case 'n':
            out += QLatin1Char('\n');
            break;
        case 't':
            out += QLatin1Char('\t');
            break;
        case 'r':
            out += QLatin1Char('\r');
            break;
        case '\\':
            out += QLatin1Char('\\');
            break;
        default:
            // An unknown pair stays whole. An Exec line needs this: its \" and \$ must reach
            // splitExecLine with their backslashes.
            out += c;
            out += next;
            break;
        }
    }
    return out;
}

// A list value: items separated by ";" (an escaped "\;" belongs to its item), empty items left out.
QStringList listValue(const QString& value) {
    QStringList items;
    QString item;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        // Undone here because unescapedString does not know this pair and would keep its
        // backslash. For example "a;b\;c;;" gives "a" and "b;c".
        if (c == QLatin1Char('\\') && i + 1 < value.size() && value.at(i + 1) == QLatin1Char(';')) {
            item += QLatin1Char(';');
            ++i;
        } else if (c == QLatin1Char(';')) {
            // Trimming comes before unescaping, so a blank written as \s at either end of an item
            // survives.
            if (!item.trimmed().isEmpty())
                items.append(unescapedString(item.trimmed()));
            item.clear();
        } else {
            item += c;
        }
    }
    // The last item may come without a closing ";".
    if (!item.trimmed().isEmpty())
        items.append(unescapedString(item.trimmed()));
    return items;
}

// The value of a key in the user's language where the group has one: Name[pt_BR], Name[pt], Name.
QString localizedValue(const KeyGroup& group, const QString& key) {
    const QString locale = QLocale().name(); // "pt_BR"
    const QString language = locale.section(QLatin1Char('_'), 0, 0);
    for (const QString& candidate : {key + QLatin1Char('[') + locale + QLatin1Char(']'),
                                     key + QLatin1Char('[') + language + QLatin1Char(']'), key}) {
        // Presence decides, not content: an empty translation is still taken before the plain key.
        // A group with none of the three keys gives an empty string, the same as an empty value.
        if (group.contains(candidate))
            return unescapedString(group.value(candidate));
    }
    return {};
}

bool isTrue(const QString& value) {
    // Only the exact lower-case word counts; a missing key arrives as an empty string and so reads
    // as false.
    return value == QLatin1String("true");
}

// The program an Exec or TryExec names: an absolute path that can be run, or one found on PATH.
QString findProgram(const QString& program) {
    if (program.isEmpty())
        return {};
    // With a slash the text is a path and PATH is not searched. A relative path is refused, as its
    // meaning would depend on this process's working directory.
    if (program.contains(QLatin1Char('/'))) {
        const QFileInfo info(program);
        return info.isAbsolute() && info.isFile() && info.isExecutable() ? program : QString();
    }
    return QStandardPaths::findExecutable(program);
}

// Splits an Exec line into arguments: blanks separate them, and a double-quoted argument may
// hold blanks and the escaped characters \" \` \$ \\. None for an unterminated quote.
std::optional<QStringList> splitExecLine(const QString& line) {
    QStringList arguments;
    QString current;
    // Kept apart from the text so that an empty quoted argument still counts: app "" x gives three
    // arguments, the second one empty, while a run of blanks adds none.
    bool inArgument = false;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                // The closing quote ends the quoting, not the argument, so a"b c"d becomes the
                // single argument ab cd.
                quoted = false;
            } else if (c == QLatin1Char('\\') && i + 1 < line.size() &&
                       QStringLiteral("\"`$\\").contains(line.at(i + 1))) {
                current += line.at(++i);
            } else {
                current += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
            inArgument = true;
        } else if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
            if (inArgument)
                arguments.append(current);
            current.clear();
            inArgument = false;
        } else {
            current += c;
            inArgument = true;
        }
    }
    if (quoted)
        return std::nullopt;
    if (inArgument)
        arguments.append(current);
    return arguments;
}

} // namespace

// Collects the folders in order of importance, the user's own before the system's. That order must
// be kept: readEntries lets the first folder decide an ID, and readMimeAppsLists ranks its lists
// by it.
KVDesktopApplications::Folders KVDesktopApplications::foldersFromEnvironment() {
    const auto paths = [](const char* variable, const QString& fallback) {
        QStringList list;
        for (const QString& path :
             qEnvironmentVariable(variable).split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
            // Relative entries are to be ignored.
            if (QDir::isAbsolutePath(path))
                list.append(path);
        }
        // The fallback also applies when the variable is unset, empty or holds nothing but
        // relative paths.
        return list.isEmpty() ? fallback.split(QLatin1Char(':')) : list;
    };
    const QString home = QDir::homePath();
    Folders folders;
    folders.data = paths("XDG_DATA_HOME", home + QStringLiteral("/.local/share")) +
                   paths("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share"));
    folders.config = paths("XDG_CONFIG_HOME", home + QStringLiteral("/.config")) +
                     paths("XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg"));
    for (const QString& desktop :
         qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts))
        folders.desktops.append(desktop.toLower());
    return folders;
}

// Reads everything once, here; the look-ups below work on that copy in memory and do not go back
// to the entries or lists on disk.
KVDesktopApplications::KVDesktopApplications(Folders folders) : m_folders(std::move(folders)) {
    readEntries();
    readMimeAppsLists();
}

// Gives an application only when the entry can be shown on this desktop and started on this
// machine. The names in desktops must be lower case already, because only the entry's names are
// lowered before comparing.
std::optional<KVDesktopApplication> KVDesktopApplications::readEntry(const QString& path,
                                                                     const QString& identifier,
                                                                     const QStringList& desktops) {
    const QHash<QString, KeyGroup> groups = readKeyFile(path);
    const auto found = groups.constFind(QStringLiteral("Desktop Entry"));
    if (found == groups.cend())
        return std::nullopt;
    const KeyGroup& entry = *found;
    // Hidden drops the entry altogether, whereas NoDisplay further down is only recorded: such an
    // application is left out of applications() but can still be found for a file's type.
    if (entry.value(QStringLiteral("Type")) != QLatin1String("Application") ||
        isTrue(entry.value(QStringLiteral("Hidden"))))
        return std::nullopt;
    const auto shownOn = [&desktops](const QStringList& names) {
        return std::any_of(names.cbegin(), names.cend(),
                           [&desktops](const QString& name) { return desktops.contains(name.toLower()); });
    };
    // A key that is present but lists nothing matches no desktop, so the entry is dropped; that is
    // why presence is tested apart from the value. NotShowIn needs no such test, since an empty
    // list excludes nothing.
    if (entry.contains(QStringLiteral("OnlyShowIn")) &&
        !shownOn(listValue(entry.value(QStringLiteral("OnlyShowIn")))))
        return std::nullopt;
    if (shownOn(listValue(entry.value(QStringLiteral("NotShowIn")))))
        return std::nullopt;
    const QString tryExec = unescapedString(entry.value(QStringLiteral("TryExec")));
    if (!tryExec.isEmpty() && findProgram(tryExec).isEmpty())
        return std::nullopt;
    KVDesktopApplication application;
    application.identifier = identifier;
    application.name = localizedValue(entry, QStringLiteral("Name"));
    // Only the value's own escapes are undone here; quotes and field codes stay until
    // commandLineForFile reads them.
    application.exec = unescapedString(entry.value(QStringLiteral("Exec")));
    application.icon = localizedValue(entry, QStringLiteral("Icon"));
    application.entryPath = path;
    application.terminal = isTrue(entry.value(QStringLiteral("Terminal")));
    application.noDisplay = isTrue(entry.value(QStringLiteral("NoDisplay")));
    application.mimeTypes = listValue(entry.value(QStringLiteral("MimeType")));
    if (application.name.isEmpty() || application.exec.isEmpty())
        return std::nullopt;
    // One that runs in a terminal needs the desktop's terminal to be seen at all.
    if (application.terminal && findProgram(QStringLiteral("x-terminal-emulator")).isEmpty())
        return std::nullopt;
    return application;
}

void KVDesktopApplications::readEntries() {
    // The first folder that has an ID decides it, even when that entry is hidden there.
    QSet<QString> decided;
    for (const QString& data : m_folders.data) {
        const QString folder = QDir(data).filePath(QStringLiteral("applications"));
        QList<KVDesktopApplication> here;
        QDirIterator it(folder, {QStringLiteral("*.desktop")}, QDir::Files | QDir::Readable,
                        QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
        QStringList paths;
        while (it.hasNext())
            paths.append(it.next());
        // The iterator promises no order, and the order matters when two paths give one ID.
        // "kde-foo.desktop" and "kde/foo.desktop" both become "kde-foo.desktop"; sorted, the first
        // wins because "-" comes before "/".
        paths.sort();
        for (const QString& path : paths) {
            const QString identifier =
                QDir(folder).relativeFilePath(path).replace(QLatin1Char('/'), QLatin1Char('-'));
            if (decided.contains(identifier))
                continue;
            // Marked before the entry is read, so one that readEntry refuses still covers the same
            // ID in later folders. This is how a user's entry with Hidden=true removes a system
            // application.
            decided.insert(identifier);
            if (std::optional<KVDesktopApplication> application =
                    readEntry(path, identifier, m_folders.desktops))
                here.append(std::move(*application));
        }
        // Sorts within this folder only, so the entries of a more important folder stay ahead in
        // m_entries whatever their names; applicationsForMimeTypes offers them in that order.
        std::stable_sort(here.begin(), here.end(),
                         [](const KVDesktopApplication& a, const KVDesktopApplication& b) {
                             return QString::localeAwareCompare(a.name, b.name) < 0;
                         });
        m_entries += here;
    }
}

// Gathers the list files from the most to the least important. In each folder the desktops' own
// lists come before the general one, and all config folders come before the data folders.
void KVDesktopApplications::readMimeAppsLists() {
    QStringList files;
    const auto addFolder = [this, &files](const QString& folder) {
        for (const QString& desktop : m_folders.desktops)
            files.append(QDir(folder).filePath(desktop + QStringLiteral("-mimeapps.list")));
        files.append(QDir(folder).filePath(QStringLiteral("mimeapps.list")));
    };
    for (const QString& config : m_folders.config)
        addFolder(config);
    for (const QString& data : m_folders.data)
        addFolder(QDir(data).filePath(QStringLiteral("applications")));
    for (const QString& file : files) {
        if (!QFileInfo(file).isFile())
            continue;
        const QHash<QString, KeyGroup> groups = readKeyFile(file);
        const auto read = [&groups](const char* name) {
            QList<QPair<QString, QStringList>> associations;
            const KeyGroup group = groups.value(QString::fromLatin1(name));
            // The hash gives the types in no fixed order, which does no harm: each type occurs
            // once in a group and is looked up by name. The order that counts, that of the
            // identifiers, is kept by listValue.
            for (auto it = group.cbegin(); it != group.cend(); ++it)
                associations.append({it.key(), listValue(it.value())});
            return associations;
        };
        m_lists.append(
            {read("Default Applications"), read("Added Associations"), read("Removed Associations")});
    }
}

std::optional<KVDesktopApplication> KVDesktopApplications::application(const QString& identifier) const {
    for (const KVDesktopApplication& entry : m_entries) {
        // An identifier occurs at most once in m_entries, as readEntries admits each only once, so
        // the first match is the only one.
        if (entry.identifier == identifier)
            return entry;
    }
    return std::nullopt;
}

QList<KVDesktopApplication> KVDesktopApplications::applications() const {
    QList<KVDesktopApplication> shown;
    for (const KVDesktopApplication& entry : m_entries) {
        if (!entry.noDisplay)
            shown.append(entry);
    }
    // m_entries is sorted folder by folder, so the merged list has to be sorted again. Being
    // stable, the sort keeps the more important folder's entry first among equal names.
    std::stable_sort(shown.begin(), shown.end(),
                     [](const KVDesktopApplication& a, const KVDesktopApplication& b) {
                         return QString::localeAwareCompare(a.name, b.name) < 0;
                     });
    return shown;
}

// Expects the types from the most specific to the most general, as mimeTypesOfFile gives them, and
// returns each application once, at its first and best place. The first is the default where a
// list names an installed one; otherwise it is simply the first association found.
QList<KVDesktopApplication> KVDesktopApplications::applicationsForMimeTypes(const QStringList& types) const {
    const auto idsFor = [](const QList<QPair<QString, QStringList>>& associations, const QString& type) {
        QStringList ids;
        for (const auto& association : associations) {
            if (association.first == type)
                ids += association.second;
        }
        return ids;
    };
    QList<KVDesktopApplication> found;
    QSet<QString> listed;
    // True only when the application was newly appended. An identifier with no entry gives false,
    // which lets the search for a default go on to the next candidate.
    const auto add = [&found, &listed, this](const QString& identifier) {
        if (listed.contains(identifier))
            return false;
        if (std::optional<KVDesktopApplication> app = application(identifier)) {
            listed.insert(identifier);
            found.append(std::move(*app));
            return true;
        }
        return false;
    };

    // The default: the first installed one a list names for the type, then for its parents.
    bool haveDefault = false;
    // The type is the outer loop, so a default for the type itself in the least important list
    // beats one for a parent type in the most important list.
    for (const QString& type : types) {
        for (const MimeAppsList& list : m_lists) {
            for (const QString& identifier : idsFor(list.defaults, type)) {
                if (add(identifier)) {
                    haveDefault = true;
                    break;
                }
            }
            if (haveDefault)
                break;
        }
        if (haveDefault)
            break;
    }

    // Then what the lists add and the entries declare, less what a more important list removed.
    for (const QString& type : types) {
        // Begins anew for each type: an application removed for "text/html" can still come in
        // through "text/plain".
        QSet<QString> removed;
        for (const MimeAppsList& list : m_lists) {
            // A list's additions are read before its own removals, so a removal acts only on less
            // important lists and on the entries. If the user's list removes an editor for a type,
            // neither a system list's addition nor the editor's own MimeType brings it back for
            // that type.
            for (const QString& identifier : idsFor(list.added, type)) {
                if (!removed.contains(identifier))
                    add(identifier);
            }
            for (const QString& identifier : idsFor(list.removed, type))
                removed.insert(identifier);
        }
        for (const KVDesktopApplication& entry : m_entries) {
            if (entry.mimeTypes.contains(type) && !removed.contains(entry.identifier))
                add(entry.identifier);
        }
    }
    return found;
}

QStringList KVDesktopApplications::mimeTypesOfFile(const QString& path) {
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
    if (!type.isValid())
        return {};
    // The order is the ranking applicationsForMimeTypes uses. Aliases come next because entries
    // and lists may use another name for the same type; ancestors come last, so for a C source
    // "text/plain" follows "text/x-csrc".
    QStringList types{type.name()};
    types += type.aliases();
    for (const QString& ancestor : type.allAncestors()) {
        if (!types.contains(ancestor))
            types.append(ancestor);
    }
    return types;
}

QList<KVDesktopApplication> KVDesktopApplications::applicationsForFile(const QString& path) const {
    return applicationsForMimeTypes(mimeTypesOfFile(path));
}

// Splits the command first and expands the field codes afterwards, so a path with blanks stays one
// argument: "gimp %f" with "/tmp/a b.png" gives "gimp" and "/tmp/a b.png". None means the line
// cannot be used: an open quote, no arguments, a bad code or no terminal.
std::optional<QStringList> KVDesktopApplications::commandLineForFile(const KVDesktopApplication& application,
                                                                     const QString& path) {
    const std::optional<QStringList> split = splitExecLine(application.exec);
    if (!split || split->isEmpty())
        return std::nullopt;
    const QString url = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
    QStringList arguments;
    bool fileGiven = false;
    for (const QString& argument : *split) {
        // A field code standing alone may give no argument, or two.
        if (argument == QLatin1String("%i")) {
            if (!application.icon.isEmpty())
                arguments << QStringLiteral("--icon") << application.icon;
            continue;
        }
        // Standing alone, these drop the whole argument, as an empty one could be taken for a file
        // name. Within a longer argument they expand to nothing and the rest of it stays.
        if (QStringList{"%d", "%D", "%n", "%N", "%v", "%m"}.contains(argument))
            continue;
        // The inserted texts are never read again for codes: a "%" in the file's name stays.
        QString expanded;
        for (qsizetype i = 0; i < argument.size(); ++i) {
            const QChar c = argument.at(i);
            if (c != QLatin1Char('%')) {
                expanded += c;
                continue;
            }
            // A "%" with nothing after it is no code, and a literal one has to be written "%%";
            // the line is refused rather than guessed at, as it is for an unknown letter below.
            if (i + 1 == argument.size())
                return std::nullopt;
            switch (argument.at(++i).unicode()) {
            case '%':
                expanded += QLatin1Char('%');
                break;
            case 'f':
            // The list forms %F and %U act like the single ones, because one file is opened at a
            // time.
            case 'F':
                expanded += path;
                fileGiven = true;
                break;
            case 'u':
            case 'U':
                expanded += url;
                fileGiven = true;
                break;
            case 'c':
                expanded += application.name;
                break;
            case 'k':
                expanded += application.entryPath;
                break;
            case 'i':
            case 'd':
            case 'D':
            case 'n':
            case 'N':
            case 'v':
            case 'm':
                break;
            default:
                return std::nullopt;
            }
        }
        arguments.append(expanded);
    }
    // Without a code for the file the application would start with nothing to open, so the path
    // goes last. This also means the result is never empty, which launch relies on when it takes
    // the first argument.
    if (!fileGiven)
        arguments.append(path);
    if (application.terminal) {
        // Looked up again although readEntry checked it, since the terminal may have gone since
        // then. It goes in front of the finished command, which follows "-e" as separate
        // arguments.
        const QString terminal = findProgram(QStringLiteral("x-terminal-emulator"));
        if (terminal.isEmpty())
            return std::nullopt;
        arguments = QStringList{terminal, QStringLiteral("-e")} + arguments;
    }
    return arguments;
}

// Starts the program directly with a list of arguments, with no shell in between, so blanks and
// special characters in the path need no quoting. True means that the process started, not that it
// could open the file; error may be null and is written only on failure.
bool KVDesktopApplications::launch(const KVDesktopApplication& application, const QString& path,
                                   QString* error) {
    const auto fail = [error](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    const std::optional<QStringList> command = commandLineForFile(application, path);
    if (!command)
        return fail(QObject::tr("Its desktop entry has a command line that cannot be read."));
    // For a terminal application the first argument is the terminal, so that is the program
    // checked here.
    const QString program = findProgram(command->first());
    if (program.isEmpty())
        return fail(QObject::tr("The program “%1” cannot be found.").arg(command->first()));
    // The program's own name is left out of the arguments, and the file's folder becomes the
    // working directory. Detached, the process lives on after this one ends.
    if (!QProcess::startDetached(program, command->mid(1), QFileInfo(path).absolutePath()))
        return fail(QObject::tr("The program “%1” could not be started.").arg(program));
    return true;
}
