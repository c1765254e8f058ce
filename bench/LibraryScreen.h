/*
 * Times how long the library window takes to fill its visible grid with pictures. The one function
 * runs the caller's action, then alternates between pumping the event loop and polling the
 * window's items until the thumbnails that start inside the grid all report loaded. It returns the
 * milliseconds counted from just before the action, or -1 once 20 seconds have passed.
 */
#pragma once

#include "QuickItems.h"
#include "WindowCoordinator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QQuickItem>
#include <QQuickWindow>
#include <cstdio>
#include <functional>

namespace glintfold::bench {

// From `act` until every cell of the grid's visible screen shows its picture.
inline double msUntilFirstScreen(WindowCoordinator& windows, const std::function<void()>& act) {
    using namespace Qt::StringLiterals;
    QElapsedTimer timer;
    timer.start();
    act();
    QQuickWindow* w = windows.libraryWindow();
    // Stays negative until the first swap, so later frames cannot overwrite the figure.
    double firstFrame = -1;
    const auto connection = QObject::connect(w, &QQuickWindow::frameSwapped, w, [&] {
        if (firstFrame < 0)
            firstFrame = timer.nsecsElapsed() / 1e6;
    });
    QQuickItem* grid = test::all(w, u"grid"_s).value(0);
    while (timer.elapsed() < 20000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (!grid)
            grid = test::all(w, u"grid"_s).value(0);
        const QList<QQuickItem*> thumbnails = test::all(w, u"cellThumbnail"_s);
        int onScreen = 0, loaded = 0;
        for (QQuickItem* t : thumbnails) {
            const QPointF at = t->mapToItem(grid, QPointF(0, 0));
            // Only the top edge decides: in a grid 900 high, a cell at 899 counts, one at -1 or
            // 900 does not.
            if (at.y() < 0 || at.y() >= grid->height())
                continue;
            ++onScreen;
            loaded += t->property("loaded").toBool();
        }
        // Without the first test a grid with no cells yet would pass as finished, 0 of 0.
        if (onScreen > 0 && loaded == onScreen) {
            const double ms = timer.nsecsElapsed() / 1e6;
            QObject::disconnect(connection);
            std::printf("  %d cells on the screen; the window's first frame after %.0f ms\n", onScreen,
                        firstFrame);
            return ms;
        }
    }
    return -1;
}

} // namespace glintfold::bench
