#include "Connection_HTTP_Sync.h"

#include "core/Logging.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QJsonDocument>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QTimer>
#include <QUrlQuery>

Connection_HTTP_Sync_Private::Connection_HTTP_Sync_Private()
{
    m_request.setTransferTimeout(DefaultTimeoutMs);
}

Connection_HTTP_Sync_Private::~Connection_HTTP_Sync_Private()
{
    if (m_currentReply) {
        m_currentReply->abort();
        m_currentReply->deleteLater();
    }
    if (m_uploadReply) {
        QNetworkReply *upload = m_uploadReply;
        upload->abort();
        if (m_uploadReply)
            upload->deleteLater();
    }
}

void Connection_HTTP_Sync_Private::ensureManager()
{
    if (m_manager)
        return;
    // Made here, on the worker's thread, so the manager belongs to it.
    m_manager = new QNetworkAccessManager(this);
    m_manager->setProxy(QNetworkProxy::NoProxy);
}

QNetworkReply *Connection_HTTP_Sync_Private::currentReply()
{
    QMutexLocker locker(&m_mutex);
    return m_currentReply;
}

void Connection_HTTP_Sync_Private::setCurrent(QNetworkReply *reply)
{
    {
        QMutexLocker locker(&m_mutex);
        if (m_currentReply)
            m_currentReply->deleteLater();
        m_currentReply = reply;
        m_currentFinished = reply->isFinished();
    }
    m_lastTimeoutMs = m_request.transferTimeout();
    // The transfer time-out only notices silence: a peer sending a byte now
    // and then would hold the request open for good. The whole request gets
    // the same time, and its reply a size cap.
    const int deadlineMs = m_lastTimeoutMs > 0 ? m_lastTimeoutMs.load() : DefaultTimeoutMs;
    auto *deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, reply, [reply, deadlineMs] {
        if (reply->isFinished())
            return;
        qWarning().noquote() << QStringLiteral("The request to %1 took longer than %2 ms; it was "
                                               "ended.")
                                    .arg(reply->url().toDisplayString())
                                    .arg(deadlineMs);
        reply->abort();
    });
    deadline->start(deadlineMs);
    const qint64 cap = maxReplyBytes.load();
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply, cap](qint64 received, qint64) {
        if (received <= cap || reply->isFinished())
            return;
        qWarning().noquote() << QStringLiteral("The reply from %1 is larger than %2 bytes; the "
                                               "request was ended.")
                                    .arg(reply->url().toDisplayString())
                                    .arg(cap);
        reply->abort();
    });
    connect(reply, &QObject::destroyed, this, &Connection_HTTP_Sync_Private::setReplyNull);
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        QMutexLocker locker(&m_mutex);
        if (m_currentReply == reply)
            m_currentFinished = true;
    });
}

void Connection_HTTP_Sync_Private::setReplyNull(QObject *reply)
{
    QMutexLocker locker(&m_mutex);
    if (m_currentReply == reply)
        m_currentReply = nullptr;
}

void Connection_HTTP_Sync_Private::getRequest(const QUrl &url)
{
    ensureManager();
    m_request.setUrl(url);
    m_request.setHeader(QNetworkRequest::ContentTypeHeader, QVariant());
    setCurrent(m_manager->get(m_request));
}

void Connection_HTTP_Sync_Private::deleteResource(const QUrl &url)
{
    ensureManager();
    m_request.setUrl(url);
    m_request.setHeader(QNetworkRequest::ContentTypeHeader, QVariant());
    setCurrent(m_manager->deleteResource(m_request));
}

void Connection_HTTP_Sync_Private::postJson(const QUrl &url, const QJsonObject &object)
{
    ensureManager();
    m_request.setUrl(url);
    m_request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    const int oneShot = nextPostTimeoutMs.exchange(-1);
    if (oneShot >= 0)
        m_request.setTransferTimeout(oneShot);
    QNetworkReply *reply
        = m_manager->post(m_request, QJsonDocument(object).toJson(QJsonDocument::Indented));
    setCurrent(reply);
    m_request.setTransferTimeout(DefaultTimeoutMs);
}

QByteArray Connection_HTTP_Sync_Private::FileDisposition(const QByteArray &fieldName,
                                                         const QByteArray &fileName)
{
    QByteArray safe;
    for (const char c : fileName) {
        if (c == '\r' || c == '\n')
            continue;
        if (c == '"' || c == '\\')
            safe.append('\\');
        safe.append(c);
    }
    return "form-data; name=\"" + fieldName + "\"; filename=\"" + safe + "\"";
}

void Connection_HTTP_Sync_Private::postFile(const QUrl &url, const QByteArray &name,
                                            const QByteArray &data)
{
    ensureManager();
    m_request.setUrl(url);
    m_request.setHeader(QNetworkRequest::ContentTypeHeader, QVariant());
    auto *multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader, FileDisposition("data", name));
    part.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("text/plain"));
    part.setBody(data);
    multi->append(part);
    QNetworkReply *reply = m_manager->post(m_request, multi);
    multi->setParent(reply);
    setCurrent(reply);
}

void Connection_HTTP_Sync_Private::postFileAsync(const QUrl &url, const QString &path)
{
    ensureManager();
    if (m_uploadReply) {
        // The abort finishes the reply at once; its handler reports the
        // failure, schedules the deletion and clears m_uploadReply.
        QNetworkReply *previous = m_uploadReply;
        previous->abort();
        if (m_uploadReply == previous) {
            m_uploadReply = nullptr;
            previous->deleteLater();
        }
    }

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qDebug() << "Failed to open file:" << path << "Error:" << file.errorString();
        emit uploadFinished(false,
                            QStringLiteral("Failed to open file: %1").arg(file.errorString()));
        return;
    }
    const QByteArray content = file.readAll();
    file.close();

    QNetworkRequest request(url);
    request.setTransferTimeout(UploadTimeoutMs);
    auto *multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/octet-stream"));
    part.setHeader(QNetworkRequest::ContentDispositionHeader,
                   FileDisposition("file", QFileInfo(path).fileName().toUtf8()));
    part.setBody(content);
    multi->append(part);
    QNetworkReply *reply = m_manager->post(request, multi);
    multi->setParent(reply);
    m_uploadReply = reply;
    connect(reply, &QNetworkReply::uploadProgress, this,
            &Connection_HTTP_Sync_Private::uploadProgress);
    connect(reply, &QNetworkReply::finished, this, &Connection_HTTP_Sync_Private::onUploadFinished);
}

void Connection_HTTP_Sync_Private::onUploadFinished()
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply)
        return;
    const QNetworkReply::NetworkError error = reply->error();
    QString message;
    if (error != QNetworkReply::NoError) {
        qDebug().noquote() << "Upload failed - error:"
                           << QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(error)
                           << "msg:" << reply->errorString();
        message = reply->errorString();
    }
    emit uploadFinished(error == QNetworkReply::NoError, message);
    reply->deleteLater();
    if (m_uploadReply == reply)
        m_uploadReply = nullptr;
}

void Connection_HTTP_Sync_Private::abortAll()
{
    if (QNetworkReply *reply = currentReply())
        reply->abort();
    if (m_uploadReply)
        m_uploadReply->abort();
}

Connection_HTTP_Sync::Connection_HTTP_Sync()
{
    m_thread.setObjectName(QStringLiteral("HTTP Sync Thread"));
    m_worker.moveToThread(&m_thread);
    connect(this, &Connection_HTTP_Sync::internalGetRequest, &m_worker,
            &Connection_HTTP_Sync_Private::getRequest, Qt::BlockingQueuedConnection);
    connect(this, &Connection_HTTP_Sync::internalPostJson, &m_worker,
            &Connection_HTTP_Sync_Private::postJson, Qt::BlockingQueuedConnection);
    connect(this, &Connection_HTTP_Sync::internalPostFile, &m_worker,
            &Connection_HTTP_Sync_Private::postFile, Qt::BlockingQueuedConnection);
    connect(this, &Connection_HTTP_Sync::internalDelete, &m_worker,
            &Connection_HTTP_Sync_Private::deleteResource, Qt::BlockingQueuedConnection);
    connect(this, &Connection_HTTP_Sync::internalPostFileAsync, &m_worker,
            &Connection_HTTP_Sync_Private::postFileAsync, Qt::QueuedConnection);
    connect(&m_worker, &Connection_HTTP_Sync_Private::uploadFinished, this,
            &Connection_HTTP_Sync::asyncUploadFinished);
    connect(&m_worker, &Connection_HTTP_Sync_Private::uploadProgress, this,
            &Connection_HTTP_Sync::asyncUploadProgress);
    m_thread.start();
}

Connection_HTTP_Sync::~Connection_HTTP_Sync()
{
    // The worker's replies belong to its thread: end them there.
    QMetaObject::invokeMethod(&m_worker, &Connection_HTTP_Sync_Private::abortAll,
                              Qt::BlockingQueuedConnection);
    m_thread.quit();
    while (!m_thread.wait(200)) {
        if (DoLogging)
            qDebug() << "Connection http sync thread isn't dead yet";
    }
    if (DoLogging)
        qDebug() << "http sync pThread deleted successfully";
}

void Connection_HTTP_Sync::SetTargetAddress(const QString &target)
{
    m_baseAddress = "http://" + target.toLocal8Bit();
}

QUrl Connection_HTTP_Sync::GetUrl(const QByteArray &path) const
{
    if (path.startsWith(m_baseAddress))
        return QUrl(QString::fromUtf8(path), QUrl::TolerantMode);
    // Each segment is percent-encoded, so a name holding "?", "#" or "%"
    // stays part of the path.
    const QByteArray encoded = QUrl::toPercentEncoding(QString::fromUtf8(path), "/:@!$&'()*+,;=~");
    return QUrl(QString::fromLatin1(m_baseAddress + "/" + encoded), QUrl::TolerantMode);
}

QUrl Connection_HTTP_Sync::BuildRequest(const QByteArray &path,
                                        const QMap<QByteArray, QByteArray> &parameters) const
{
    QUrl url = GetUrl(path);
    if (!parameters.isEmpty()) {
        QUrlQuery query;
        for (auto it = parameters.constBegin(); it != parameters.constEnd(); ++it)
            query.addQueryItem(QString::fromUtf8(it.key()), QString::fromUtf8(it.value()));
        url.setQuery(query);
    }
    return url;
}

QNetworkReply *Connection_HTTP_Sync::waitForCurrent()
{
    while (!m_worker.currentFinished())
        QThread::msleep(50);
    return m_worker.currentReply();
}

QNetworkReply *Connection_HTTP_Sync::APIGet(const QUrl &url)
{
    QMutexLocker locker(&m_requestMutex);
    emit internalGetRequest(url);
    return waitForCurrent();
}

QNetworkReply *Connection_HTTP_Sync::APIGet(const QByteArray &path)
{
    return APIGet(BuildRequest(path, {}));
}

QNetworkReply *Connection_HTTP_Sync::APIGet(const QByteArray &path,
                                            const QMap<QByteArray, QByteArray> &parameters)
{
    return APIGet(BuildRequest(path, parameters));
}

QNetworkReply *Connection_HTTP_Sync::APIPost(const QByteArray &path, const QJsonObject &object)
{
    QMutexLocker locker(&m_requestMutex);
    emit internalPostJson(GetUrl(path), object);
    return waitForCurrent();
}

QNetworkReply *Connection_HTTP_Sync::APIPost(const QByteArray &path,
                                             const QMap<QString, QVariant> &values)
{
    QJsonObject object;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        const int type = it.value().typeId();
        if (type == QMetaType::QString)
            object.insert(it.key(), it.value().toString());
        else if (type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::UInt)
            object.insert(it.key(), it.value().toLongLong());
    }
    return APIPost(path, object);
}

QNetworkReply *Connection_HTTP_Sync::APIPostFile(const QByteArray &path, const QByteArray &name,
                                                 const QByteArray &data)
{
    QMutexLocker locker(&m_requestMutex);
    emit internalPostFile(GetUrl(path), name, data);
    return waitForCurrent();
}

QNetworkReply *Connection_HTTP_Sync::APIDelete(const QByteArray &path,
                                               const QMap<QByteArray, QByteArray> &parameters)
{
    QMutexLocker locker(&m_requestMutex);
    emit internalDelete(BuildRequest(path, parameters));
    return waitForCurrent();
}

void Connection_HTTP_Sync::APIPostFileAsync(const QByteArray &path, const QString &localPath)
{
    emit internalPostFileAsync(GetUrl(path), localPath);
}

void Connection_HTTP_Sync::abort()
{
    QMetaObject::invokeMethod(&m_worker, &Connection_HTTP_Sync_Private::abortAll,
                              Qt::QueuedConnection);
}

HTTPHelper::HTTPHelper(QNetworkReply *reply)
    : m_reply(reply)
{
    connect(reply, &QNetworkReply::downloadProgress, this, &HTTPHelper::transferProgress);
    connect(reply, &QNetworkReply::uploadProgress, this, &HTTPHelper::transferProgress);
    connect(reply, &QNetworkReply::errorOccurred, this, &HTTPHelper::transferError);
}

HTTPHelper::~HTTPHelper()
{
    if (m_reply)
        m_reply->disconnect(this);
}

void HTTPHelper::transferProgress(qint64 done, qint64 total)
{
    m_sum += done;
    m_total = total;
    qDebug() << m_sum << "of" << m_total;
}

void HTTPHelper::transferError(QNetworkReply::NetworkError code)
{
    qDebug() << QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(code);
}
