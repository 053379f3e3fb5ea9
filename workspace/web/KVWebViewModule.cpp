// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "workspace/web/KVWebViewModule.h"

#include "workspace/web/KVWebTab.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>
#include <QStringList>

namespace {

// The module's one entry point: a new controller the caller owns.
using NewWebTabFunction = KVWebTab* (*)();
constexpr const char* kNewWebTabSymbol = "KVWebViewModuleNewWebTab";

// Where the module may be: beside the program, in the library folder of an installed
// layout, and where this build made it.
QStringList candidatePaths() {
    const QString name = QStringLiteral(KORVANE_WEBVIEW_MODULE_NAME);
    const QString here = QCoreApplication::applicationDirPath();
    return {here + QLatin1Char('/') + name, here + QStringLiteral("/../lib/korvane/") + name,
            QStringLiteral(KORVANE_WEBVIEW_MODULE_PATH)};
}

struct Module {
    QLibrary library;
    NewWebTabFunction newWebTab = nullptr;
    QString failure;
};

Module& module() {
    static Module instance;
    return instance;
}

// The engine warns that it was not loaded before the application object was made and
// that the shared-context attribute came late; both are what loading it on demand means.
QtMessageHandler previousHandler = nullptr;
void quietLateStartWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtWarningMsg &&
        (message.startsWith(QLatin1String("Qt WebEngine seems to be initialized from a plugin")) ||
         message.startsWith(QLatin1String("Attribute Qt::AA_ShareOpenGLContexts must be set before"))))
        return;
    if (previousHandler)
        previousHandler(type, context, message);
    else
        qt_message_output(type, context, message);
}

bool load(Module& m) {
    if (m.newWebTab)
        return true;
    QStringList tried;
    for (const QString& path : candidatePaths()) {
        if (!QFileInfo(path).isFile())
            continue;
        tried << path;
        m.library.setFileName(path);
        // Every symbol is bound now, so a module that does not fit this program fails here,
        // with the reason, and not at some later call.
        m.library.setLoadHints(QLibrary::ResolveAllSymbolsHint);
        previousHandler = qInstallMessageHandler(quietLateStartWarnings);
        const bool loaded = m.library.load();
        const auto entry =
            loaded ? reinterpret_cast<NewWebTabFunction>(m.library.resolve(kNewWebTabSymbol)) : nullptr;
        qInstallMessageHandler(previousHandler);
        if (entry) {
            m.newWebTab = entry;
            return true;
        }
        m.failure = m.library.errorString();
    }
    if (tried.isEmpty())
        m.failure = QStringLiteral("%1 is not installed beside the program.")
                        .arg(QStringLiteral(KORVANE_WEBVIEW_MODULE_NAME));
    return false;
}

} // namespace

namespace KVWebViewModule {

platform::Result<std::unique_ptr<KVWebTab>> newWebTab() {
    Module& m = module();
    if (!load(m)) {
        platform::Error error;
        error.domain = QStringLiteral("KVWebViewModuleErrorDomain");
        error.code = 1;
        error.failureReason = QStringLiteral("The documentation view could not be loaded.");
        error.recoverySuggestion = m.failure;
        return error;
    }
    previousHandler = qInstallMessageHandler(quietLateStartWarnings);
    std::unique_ptr<KVWebTab> tab(m.newWebTab());
    qInstallMessageHandler(previousHandler);
    return tab;
}

bool isLoaded() {
    return module().newWebTab != nullptr;
}

} // namespace KVWebViewModule
