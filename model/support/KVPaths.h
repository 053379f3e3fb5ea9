// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <QString>
#include <QStringList>

// Path helpers shared by the project window, its navigator and find in project.

// `name` below `folder`, with one "/" between them whether or not the folder ends with one.
QString KVJoinedPath(const QString& folder, const QString& name);

// The folder that holds `path`, from the text alone ("/p/src" for "/p/src/a.py" and "/p/src/pkg/").
QString KVParentFolder(const QString& path);

// The last folders of the folder holding `path` that tell it from the folders holding each of
// `others` (files of the same name): "pkg1" for "/p/pkg1/util.py" beside "/p/pkg2/util.py",
// "a/x" for "/p/a/x/util.py" beside "/p/b/x/util.py"; empty when there are no others.
QString KVDistinguishingFolders(const QString& path, const QStringList& others);

// The path with the user's home folder written as "~" ("~" for the home folder itself).
QString KVTildeAbbreviatedPath(const QString& path);

// Whether `path` is `folder` or lies below it, comparing whole path components of the cleaned
// absolute paths ("/p/src2" is not inside "/p/src"). The text alone decides; see below for
// the decision a write or a delete needs.
bool KVPathIsInsideFolder(const QString& path, const QString& folder);

// The path with every symbolic link and "." or ".." resolved, also for a file that does not
// exist yet (its nearest existing folder is resolved and the rest appended); empty for a
// relative or empty path.
QString KVRealPath(const QString& path);

// Whether `path` really lies inside `folder` (or is it) once links are resolved on both sides,
// so that a link inside the folder that points outside it does not count as inside. Writes and
// deletes are decided with this.
bool KVRealPathIsInsideFolder(const QString& path, const QString& folder);
