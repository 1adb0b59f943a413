/*
 * Wraps a DownloadService in a widget that downloads FileURL into a file in SaveFilePath.
 * BeginDownload starts a download under the save file name as its tag. onProgress turns each
 * report for that tag into a stored figure and a signal, and onCompleted copies the service's
 * cache file onto the save file. Every failure goes through reportError, and every ending reaches
 * setIdle, which clears m_downloading and quits each event loop a waiting BeginDownload(true) is
 * running. Property setters emit PropertyChanged and re-derive the save file name; paintEvent
 * draws m_progress as a bar.
 */
#include "bkDLControl.h"

#include "ColorValue.h"

#include "DownloadFileName.h"
#include "DownloadService.h"
#include "HostServices.h"
#include "MouseMasks.h"
#include "Units.h"

#include <QEventLoop>
#include <QFile>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QSaveFile>

namespace {

constexpr quint32 DefaultBackColor = 0x8000000f; // system button face
constexpr quint32 DefaultForeColor = 0x80000012; // system button text
// Bytes read per step in saveFrom, so copying a file of any size holds at most 1 MiB in memory.
constexpr qint64 CopyChunkSize = 1024 * 1024;

// Mouse signals report positions in twips, so every event position passes through here.
float twips(qreal pixels) { return units::twipsFromPixels(float(pixels)); }

} // namespace

bkDLControl::bkDLControl(HostServices& host, QWidget* parent)
    : UserControl(parent),
      m_host(host),
      m_service(new DownloadService(this)),
      m_backColor(DefaultBackColor),
      m_foreColor(DefaultForeColor)
{
    setMouseTracking(true);
    // paintEvent fills the whole rect() first, so Qt can skip erasing the background.
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(m_service, &DownloadService::progress, this, &bkDLControl::onProgress);
    connect(m_service, &DownloadService::completed, this, &bkDLControl::onCompleted);
}

bkDLControl::~bkDLControl()
{
    // Disconnecting before the cancel keeps any report it triggers from reaching onProgress or
    // onCompleted on a control being destroyed.
    m_service->disconnect(this);
    if (m_downloading)
        m_service->cancel(m_tag);
    // A host waiting inside BeginDownload(true) must not wait for a control that is gone.
    for (QEventLoop* loop : std::as_const(m_waitLoops))
        loop->quit();
}

void bkDLControl::InitProperties()
{
    setFont(Ambient().Font);
    m_fileUrl.clear();
    m_saveFolder.clear();
    m_failOnRedirect = true;
    m_renameOnRedirect = true;
    m_showProgress = true;
    // With URL and folder just cleared, deriveSaveFileName works from two empty strings.
    clearDownloadFigures();
    deriveSaveFileName();
}

void bkDLControl::clearDownloadFigures()
{
    m_fileSize = 0;
    m_bytesRead = 0;
    m_connectionAddress.clear();
    m_cacheFile.clear();
    m_redirectFile.clear();
    m_mimeType.clear();
    m_completed = false;
}

// Each key falls back to the default WriteProperties passes, so a value equal to its default
// round-trips even when absent. Enabled goes through setEnabled, not setEnabledFlag, so loading
// emits no PropertyChanged.
void bkDLControl::ReadProperties(const PropertyBag& bag)
{
    m_backColor = bag.ReadProperty(QStringLiteral("BackColor"), DefaultBackColor).toUInt();
    m_foreColor = bag.ReadProperty(QStringLiteral("ForeColor"), DefaultForeColor).toUInt();
    setEnabled(bag.ReadProperty(QStringLiteral("Enabled"), true).toBool());
    setFont(bag.ReadProperty(QStringLiteral("Font"), Ambient().Font).value<QFont>());
    m_borderStyle = qint16(bag.ReadProperty(QStringLiteral("BorderStyle"), 1).toInt());
    m_fileUrl = bag.ReadProperty(QStringLiteral("FileURL"), QString()).toString();
    m_saveFolder = bag.ReadProperty(QStringLiteral("SaveFilePath"), QString()).toString();
    m_failOnRedirect = bag.ReadProperty(QStringLiteral("FailOnRedirect"), true).toBool();
    m_renameOnRedirect = bag.ReadProperty(QStringLiteral("RenameOnRedirect"), true).toBool();
    m_showProgress = bag.ReadProperty(QStringLiteral("ShowProgress"), true).toBool();
    // FileURL and SaveFilePath were assigned directly, bypassing their setters, so the save name
    // is derived here.
    deriveSaveFileName();
    update();
}

void bkDLControl::WriteProperties(PropertyBag& bag) const
{
    bag.WriteProperty(QStringLiteral("BackColor"), m_backColor, DefaultBackColor);
    bag.WriteProperty(QStringLiteral("ForeColor"), m_foreColor, DefaultForeColor);
    bag.WriteProperty(QStringLiteral("Enabled"), Enabled(), true);
    bag.WriteProperty(QStringLiteral("Font"), font(), Ambient().Font);
    bag.WriteProperty(QStringLiteral("BorderStyle"), int(m_borderStyle), 1);
    bag.WriteProperty(QStringLiteral("FileURL"), m_fileUrl, QString());
    bag.WriteProperty(QStringLiteral("SaveFilePath"), m_saveFolder, QString());
    bag.WriteProperty(QStringLiteral("FailOnRedirect"), m_failOnRedirect, true);
    // The stored flag, not the combined value the getter reads.
    bag.WriteProperty(QStringLiteral("RenameOnRedirect"), m_renameOnRedirect, true);
    bag.WriteProperty(QStringLiteral("ShowProgress"), m_showProgress, true);
}

void bkDLControl::setBackColor(quint32 value)
{
    m_backColor = value;
    update();
    Q_EMIT PropertyChanged(QStringLiteral("BackColor"));
}

void bkDLControl::setForeColor(quint32 value)
{
    m_foreColor = value;
    update();
    Q_EMIT PropertyChanged(QStringLiteral("ForeColor"));
}

void bkDLControl::setEnabledFlag(bool value)
{
    setEnabled(value);
    Q_EMIT PropertyChanged(QStringLiteral("Enabled"));
}

void bkDLControl::setFontObject(const QFont& value)
{
    setFont(value);
    Q_EMIT PropertyChanged(QStringLiteral("Font"));
}

void bkDLControl::setBorderStyle(qint16 value)
{
    m_borderStyle = value;
    update();
    Q_EMIT PropertyChanged(QStringLiteral("BorderStyle"));
}

// Changing the URL or folder during a download renames only the next download; the running one
// keeps m_tag and is saved under the m_saveFileName it is given in onCompleted.
void bkDLControl::setFileURL(const QString& value)
{
    m_fileUrl = value;
    deriveSaveFileName();
    Q_EMIT PropertyChanged(QStringLiteral("FileURL"));
}

void bkDLControl::setSaveFilePath(const QString& value)
{
    m_saveFolder = value;
    deriveSaveFileName();
    Q_EMIT PropertyChanged(QStringLiteral("SaveFilePath"));
}

// Read at the next Redirecting report, so a change takes effect even during a running download.
void bkDLControl::setFailOnRedirect(bool value)
{
    m_failOnRedirect = value;
    Q_EMIT PropertyChanged(QStringLiteral("FailOnRedirect"));
}

void bkDLControl::setRenameOnRedirect(bool value)
{
    m_renameOnRedirect = value;
    Q_EMIT PropertyChanged(QStringLiteral("RenameOnRedirect"));
}

// No update() here: the bar shows or hides at the next paint.
void bkDLControl::setShowProgress(bool value)
{
    m_showProgress = value;
    Q_EMIT PropertyChanged(QStringLiteral("ShowProgress"));
}

void bkDLControl::deriveSaveFileName()
{
    // The bare file part is kept beside the full path so onCompleted can check it with refusal()
    // before writing.
    m_saveFileName = downloadfilename::saveFileName(m_saveFolder, m_fileUrl);
    m_saveFilePart = downloadfilename::filePart(m_fileUrl);
}

bool bkDLControl::BeginDownload(bool Wait)
{
    if (m_downloading)
        return false;
    if (m_saveFolder.isEmpty() || m_fileUrl.isEmpty())
        return false;

    DownloadService::StartError error;
    // error is read only when start returns false.
    if (!m_service->start(m_fileUrl, m_saveFileName, DownloadService::GetNewestVersion, &error)) {
        // reportError emits DLError(StartFailed) and DLComplete(0) before the host's message box
        // appears; m_downloading was never set.
        reportError(StartFailed, error.description);
        const QString number = QString::number(error.number);
        m_host.messageBox(number + QStringLiteral("Error: ") + QStringLiteral("\r\n") + error.description,
                          HostServices::Icon::Critical, QStringLiteral("bkDLControl Internal Error: ") + number);
        return false;
    }
    // m_tag is copied from m_saveFileName, so later renames of the save file do not change which
    // reports are accepted.
    m_tag = m_saveFileName;
    m_downloading = true;
    // Clearing m_completed here makes a waiting call return the result of this download, not of an
    // earlier one.
    clearDownloadFigures();
    if (!Wait)
        return true;

    // Not a blocking wait: the loop runs every other event, this download's reports included.
    QPointer<bkDLControl> self(this);
    QEventLoop loop;
    // Registered so setIdle and the destructor can quit this loop.
    m_waitLoops.append(&loop);
    // Re-checked after every return from exec, because setIdle quits all registered loops at once.
    while (self && m_downloading)
        loop.exec();
    // If the control was destroyed, its destructor has already quit the loop; members must not be
    // touched.
    if (!self)
        return false;
    // Removed before returning so a later setIdle never quits a loop that no longer exists.
    m_waitLoops.removeOne(&loop);
    return m_completed;
}

void bkDLControl::CancelDownload()
{
    if (!m_downloading)
        return;
    // The tag is the one recorded at start, so this cancels the running download only.
    m_service->cancel(m_tag);
    m_progress = 0.0f;
    update();
    // setIdle releases a waiting BeginDownload(true), which then returns false because m_completed
    // is still false.
    setIdle();
    Q_EMIT DLCanceled();
}

void bkDLControl::Refresh() { repaint(); }

void bkDLControl::onProgress(const QString& tag, int status, const QString& statusText, qint64 bytesRead,
                             qint64 bytesMax, const QString& errorValue)
{
    // Drops reports for a cancelled or finished download and for any other tag.
    if (!m_downloading || tag != m_tag)
        return;
    // Signal handlers may destroy the control, so it is checked before touching it after an emit.
    QPointer<bkDLControl> self(this);
    switch (status) {
    case DownloadService::Error:
        reportError(ServiceError, errorValue);
        break;
    case DownloadService::Connecting:
        m_connectionAddress = statusText;
        Q_EMIT DLConnected(statusText);
        break;
    case DownloadService::Redirecting:
        m_redirectFile = statusText;
        if (m_failOnRedirect) {
            // A refused redirect ends the download here; reportError clears m_downloading, so the
            // completion that may follow fails the tag check in onCompleted.
            m_service->cancel(m_tag);
            reportError(RedirectRefused, QStringLiteral("Redirected to ") + statusText);
        } else {
            Q_EMIT DLRedirect(statusText);
        }
        break;
    case DownloadService::BeginDownloadData:
        m_fileSize = bytesMax;
        Q_EMIT DLFileSize(m_fileSize);
        if (self)
            Q_EMIT DLBeginDownload();
        break;
    case DownloadService::DownloadingData:
    case DownloadService::EndDownloadData:
        // Example: 512 of 2048 bytes gives 0.25. A bytesMax of 0 or below means the size is
        // unknown and gives 0.
        m_progress = bytesMax < 1 ? 0.0f : float(bytesRead) / float(bytesMax);
        m_bytesRead = bytesRead;
        Q_EMIT DLProgress(m_progress, m_bytesRead, bytesMax);
        break;
    case DownloadService::MimeTypeAvailable:
        m_mimeType = statusText;
        Q_EMIT DLMIMEType(statusText);
        break;
    case DownloadService::CacheFileNameAvailable:
        m_cacheFile = statusText;
        Q_EMIT DLCacheFile(statusText);
        break;
    default:
        break;
    }
    if (self)
        update();
}

void bkDLControl::onCompleted(const QString& tag, qint64 bytesRead, const QString& cacheFile)
{
    // A completion for a stale or foreign tag still hands over a cache file, so it is removed.
    if (!m_downloading || tag != m_tag) {
        QFile::remove(cacheFile); // nobody is waiting for it
        return;
    }
    // The cache copy is ours now: it goes on every path out of here.
    if (bytesRead == 0) {
        QFile::remove(cacheFile);
        reportError(ZeroBytes, QStringLiteral("Zero bytes retrieved"));
        return;
    }
    // m_redirectFile is non-empty here only for a redirect that was followed; a refused one ended
    // the download at the Redirecting report. The stored flag is used, not the RenameOnRedirect
    // getter.
    if (!m_redirectFile.isEmpty() && m_renameOnRedirect) {
        m_saveFilePart = downloadfilename::filePart(m_redirectFile);
        m_saveFileName = downloadfilename::join(m_saveFolder, m_saveFilePart);
    }
    QString why = downloadfilename::refusal(m_saveFilePart);
    // A non-empty refusal skips the copy and becomes the error text; otherwise saveFrom fills why
    // when it fails. The text takes the form "reason [save file name]".
    if (!why.isEmpty() || !saveFrom(cacheFile, &why)) {
        QFile::remove(cacheFile);
        reportError(SaveFailed, why + QStringLiteral(" [") + m_saveFileName + QStringLiteral("]"));
        return;
    }
    // Set before DLComplete so a handler reading isCompleted sees the saved result.
    m_completed = true;
    QPointer<bkDLControl> self(this);
    Q_EMIT DLComplete(bytesRead);
    QFile cache(cacheFile);
    // The save has already succeeded. If the cache cannot be removed, the caller sees
    // DLComplete(bytesRead) followed by DLError(SaveFailed) and DLComplete(0), while isCompleted
    // stays true.
    if (!cache.remove()) {
        if (!self)
            return;
        reportError(SaveFailed, cache.errorString() + QStringLiteral(" [") + m_saveFileName + QStringLiteral("]"));
        return;
    }
    if (self)
        setIdle();
}

// Copies the cache file over the save file name through a temporary file in the same folder, so
// the target is replaced only once every byte is written; memory stays at one chunk.
bool bkDLControl::saveFrom(const QString& cacheFile, QString* error)
{
    QFile in(cacheFile);
    if (!in.open(QIODevice::ReadOnly)) {
        *error = in.errorString();
        return false;
    }
    QSaveFile out(m_saveFileName);
    if (!out.open(QIODevice::WriteOnly)) {
        *error = out.errorString();
        return false;
    }
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(CopyChunkSize);
        // An empty read before atEnd means the read failed; without this check the loop would
        // never end.
        if (chunk.isEmpty()) {
            *error = in.errorString();
            out.cancelWriting();
            return false;
        }
        // A short write is treated as a failure, and cancelWriting makes QSaveFile discard its
        // temporary file.
        if (out.write(chunk) != chunk.size()) {
            *error = out.errorString();
            out.cancelWriting();
            return false;
        }
    }
    // commit moves the temporary file over the target; if it fails, the earlier file stays as it
    // was.
    if (!out.commit()) {
        *error = out.errorString();
        return false;
    }
    return true;
}

void bkDLControl::reportError(int code, const QString& text)
{
    // The control goes idle before any signal, so DLError handlers already see isDownloading false
    // and a released waiting loop.
    m_progress = 0.0f;
    update();
    setIdle();
    QPointer<bkDLControl> self(this);
    Q_EMIT DLError(code, text);
    // A DLError handler may destroy the control; DLComplete(0) is emitted only if it is still
    // alive.
    if (self)
        Q_EMIT DLComplete(0);
}

void bkDLControl::setIdle()
{
    m_downloading = false;
    for (QEventLoop* loop : std::as_const(m_waitLoops))
        loop->quit();
}

void bkDLControl::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    painter.fillRect(rect(), colorvalue::toColor(m_backColor, palette()));
    // With BorderStyle 1 the bar stays inside the one-pixel border. Example: 200 px wide, progress
    // 0.5 gives inside width 198 and a bar of 99 px.
    const QRect inside = m_borderStyle == 1 ? rect().adjusted(1, 1, -1, -1) : rect();
    if (m_showProgress && m_progress > 0.0f) {
        // std::min keeps the bar within the control when bytesRead exceeds bytesMax.
        const int width = qRound(inside.width() * std::min(m_progress, 1.0f));
        painter.fillRect(QRect(inside.topLeft(), QSize(width, inside.height())),
                         colorvalue::toColor(m_foreColor, palette()));
    }
    if (m_borderStyle == 1) {
        painter.setPen(palette().color(QPalette::WindowText));
        // The -1 adjustment keeps the right and bottom lines of a one-pixel pen inside the widget.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void bkDLControl::mousePressEvent(QMouseEvent* event)
{
    // Each press starts a fresh click; the flag is set only by a double click in between.
    m_doubleClicked = false;
    Q_EMIT MouseDown(qint16(mousemasks::buttonMask(event->button())), qint16(mousemasks::shiftMask(event->modifiers())),
                     twips(event->position().x()), twips(event->position().y()));
}

void bkDLControl::mouseReleaseEvent(QMouseEvent* event)
{
    QPointer<bkDLControl> self(this);
    Q_EMIT MouseUp(qint16(mousemasks::buttonMask(event->button())), qint16(mousemasks::shiftMask(event->modifiers())),
                   twips(event->position().x()), twips(event->position().y()));
    // A MouseUp handler may destroy the control.
    if (!self)
        return;
    // The release that ends a double click raises no second Click.
    const bool click = !m_doubleClicked && rect().contains(event->position().toPoint());
    m_doubleClicked = false;
    if (click)
        Q_EMIT Click();
}

void bkDLControl::mouseDoubleClickEvent(QMouseEvent* event)
{
    Q_UNUSED(event);
    m_doubleClicked = true;
    Q_EMIT DblClick();
}

void bkDLControl::mouseMoveEvent(QMouseEvent* event)
{
    Q_EMIT MouseMove(qint16(mousemasks::buttonMask(event->buttons())),
                     qint16(mousemasks::shiftMask(event->modifiers())), twips(event->position().x()),
                     twips(event->position().y()));
}
