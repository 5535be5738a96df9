#pragma once

#include "app/common/Clock.h"
#include "app/panel/HistoryImageProvider.h"
#include "app/panel/HistoryViewModel.h"
#include "app/panel/SymbolImageProvider.h"
#include "app/support/HistoryFixture.h"
#include "core/ClipBuilder.h"
#include "core/PasteboardTypes.h"
#include "platform/xdg/DesktopEntries.h"
#include "platform/xdg/IconTheme.h"
#include "support/EnvironmentGuard.h"
#include "support/TestImages.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <memory>

// A view model over the fixture's real database for tests of what cards show, with no
// desktop apps and no icon theme beyond a generic clip icon, at a fixed now.
class CardFixture : public HistoryFixture {
protected:
    static inline const QDateTime now{QDate(2024, 5, 1), QTime(12, 0), Qt::UTC};

    void SetUp() override {
        HistoryFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        // The generic clip icon, for clips without an app.
        const QString pixmaps = folder_.filePath(QStringLiteral("pixmaps"));
        ASSERT_TRUE(QDir().mkpath(pixmaps));
        QFile generic(pixmaps + QStringLiteral("/edit-paste.png"));
        ASSERT_TRUE(generic.open(QIODevice::WriteOnly));
        generic.write(TestImages::solid(QSize(48, 48), Qt::darkGray));
        generic.close();
        icons_ = std::make_unique<IconTheme>(QString(), QStringList{}, QStringList{pixmaps});
        model_ = std::make_unique<HistoryViewModel>(
            *store_, *store_, entries_, *icons_, Clock([] { return now; }), [] { return false; });
    }

    // A QML engine for the panel's views, drawn by Qt Quick's software renderer, with the
    // panel's image providers over the fixture's view model.
    std::unique_ptr<QQmlEngine> makeSoftwareEngine() const {
        if (QQuickWindow::graphicsApi() != QSGRendererInterface::Software) {
            QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        }
        auto engine = std::make_unique<QQmlEngine>();
        engine->addImportPath(QStringLiteral("qrc:/"));
        engine->addImageProvider(HistoryImageProvider::providerId,
                                 new HistoryImageProvider(*model_));
        engine->addImageProvider(SymbolImageProvider::providerId, new SymbolImageProvider(*icons_));
        return engine;
    }

    // Records `blobs` as copied `secondsAgo` before now; returns the stored clip.
    ClipItem add(const QList<ContentBlob>& blobs, int secondsAgo = 0) {
        return record(
            ClipBuilder::makeItem(blobs, std::nullopt, std::nullopt, now.addSecs(-secondsAgo)),
            blobs);
    }
    ClipItem record(const ClipItem& item, const QList<ContentBlob>& blobs) {
        Result<ClipItem> stored = store_->record(item, blobs);
        EXPECT_TRUE(stored) << stored.error().message.toStdString();
        return stored.value_or(ClipItem());
    }
    ClipItem addText(const QString& text, int secondsAgo = 0) {
        return add({{PasteboardTypes::plainText, text.toUtf8()}}, secondsAgo);
    }
    // A file of `name` in the fixture's folder, as a file-URL representation.
    ContentBlob fileBlob(const QString& name, int itemIndex) {
        QFile file(folder_.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("content");
        return ContentBlob(PasteboardTypes::fileURL,
                           QUrl::fromLocalFile(file.fileName()).toEncoded(), itemIndex);
    }

    // No desktop entries: the folders the entries are read from hold none.
    EnvironmentGuard dataHome_{"XDG_DATA_HOME", folder_.filePath(QStringLiteral("data")).toUtf8()};
    EnvironmentGuard dataDirs_{"XDG_DATA_DIRS",
                               folder_.filePath(QStringLiteral("no-data")).toUtf8()};
    DesktopEntries entries_;
    std::unique_ptr<IconTheme> icons_;
    std::unique_ptr<HistoryViewModel> model_;
};
