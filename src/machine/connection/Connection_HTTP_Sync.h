#pragma once

#include "Connection.h"

#include <QJsonObject>
#include <QMap>
#include <QMutex>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QThread>
#include <QUrl>
#include <QVariant>

#include <atomic>

class QNetworkAccessManager;

// The worker of an HTTP connection: lives on the connection's own thread,
// where all network objects are created and used.
class Connection_HTTP_Sync_Private : public QObject {
    Q_OBJECT

public:
    static constexpr int DefaultTimeoutMs = 120000;
    static constexpr int UploadTimeoutMs = 30000;
    // The most a synchronous reply may bring: machine replies are small,
    // and an endless one must not exhaust the memory.
    static constexpr qint64 MaxReplyBytes = 64 * 1024 * 1024;

    Connection_HTTP_Sync_Private();
    ~Connection_HTTP_Sync_Private() override;

    // The reply of the last synchronous request, null when none.
    QNetworkReply *currentReply();
    bool currentFinished() const { return m_currentFinished; }
    // The transfer time-out the last synchronous request was started with.
    int lastTimeoutMs() const { return m_lastTimeoutMs; }

    std::atomic<int> nextPostTimeoutMs { -1 };
    std::atomic<qint64> maxReplyBytes { MaxReplyBytes };

    // The multipart content disposition of a file part; the name comes from
    // outside, so quotes are escaped and line breaks dropped.
    static QByteArray FileDisposition(const QByteArray &fieldName, const QByteArray &fileName);

signals:
    void uploadProgress(qint64 sent, qint64 total);
    void uploadFinished(bool success, const QString &message);

public slots:
    void getRequest(const QUrl &url);
    void postJson(const QUrl &url, const QJsonObject &object);
    void postFile(const QUrl &url, const QByteArray &name, const QByteArray &data);
    void postFileAsync(const QUrl &url, const QString &path);
    void deleteResource(const QUrl &url);
    void setReplyNull(QObject *reply);
    void abortAll();

private:
    void ensureManager();
    void setCurrent(QNetworkReply *reply);
    void onUploadFinished();

    QMutex m_mutex;
    QNetworkReply *m_currentReply = nullptr;
    std::atomic<bool> m_currentFinished { false };
    QNetworkReply *m_uploadReply = nullptr;
    QNetworkAccessManager *m_manager = nullptr;
    QNetworkRequest m_request;
    std::atomic<int> m_lastTimeoutMs { 0 };
};

// The connection of machines driven by HTTP requests instead of a byte
// stream. Blocking GET, JSON POST, file POST and DELETE, one at a time per
// connection, plus one non-blocking file upload; all network work happens
// on the worker's thread. The byte-stream operations do nothing.
class Connection_HTTP_Sync : public Connection_None {
    Q_OBJECT

public:
    Connection_HTTP_Sync();
    ~Connection_HTTP_Sync() override;

    ConnectionType GetType() override { return ConnectionTypes::HTTP; }

    void SetTargetAddress(const QString &target);
    QUrl GetUrl(const QByteArray &path) const;
    QUrl BuildRequest(const QByteArray &path, const QMap<QByteArray, QByteArray> &parameters) const;

    // The finished reply; it stays valid until the next synchronous request.
    QNetworkReply *APIGet(const QUrl &url);
    QNetworkReply *APIGet(const QByteArray &path);
    QNetworkReply *APIGet(const QByteArray &path, const QMap<QByteArray, QByteArray> &parameters);
    QNetworkReply *APIPost(const QByteArray &path, const QJsonObject &object);
    // Text values become JSON strings, integers JSON integers; others are left out.
    QNetworkReply *APIPost(const QByteArray &path, const QMap<QString, QVariant> &values);
    QNetworkReply *APIPostFile(const QByteArray &path, const QByteArray &name,
                               const QByteArray &data);
    QNetworkReply *APIDelete(const QByteArray &path,
                             const QMap<QByteArray, QByteArray> &parameters = {});
    // Returns at once; the outcome arrives as asyncUploadProgress and
    // asyncUploadFinished. A running upload is aborted (and reported failed).
    void APIPostFileAsync(const QByteArray &path, const QString &localPath);
    // A transfer time-out for the next JSON POST only.
    void setNextPostTimeout(int ms) { m_worker.nextPostTimeoutMs = ms; }
    // The reply size cap (tests lower it).
    void setMaxReplyBytes(qint64 bytes) { m_worker.maxReplyBytes = bytes; }
    int LastRequestTimeoutMs() const { return m_worker.lastTimeoutMs(); }

signals:
    void internalGetRequest(const QUrl &url);
    void internalPostJson(const QUrl &url, const QJsonObject &object);
    void internalPostFile(const QUrl &url, const QByteArray &name, const QByteArray &data);
    void internalPostFileAsync(const QUrl &url, const QString &path);
    void internalDelete(const QUrl &url);
    void asyncUploadFinished(bool ok, const QString &message);
    void asyncUploadProgress(qint64 sent, qint64 total);

public slots:
    void abort();

private:
    QNetworkReply *waitForCurrent();

    QThread m_thread;
    Connection_HTTP_Sync_Private m_worker;
    QByteArray m_baseAddress;
    QMutex m_requestMutex; // one synchronous request at a time
};

// Logs the progress and errors of one reply.
class HTTPHelper : public QObject {
    Q_OBJECT

public:
    explicit HTTPHelper(QNetworkReply *reply);
    ~HTTPHelper() override;

public slots:
    void transferProgress(qint64 done, qint64 total);
    void transferError(QNetworkReply::NetworkError code);

private:
    QPointer<QNetworkReply> m_reply;
    qint64 m_sum = 0;
    qint64 m_total = 0;
};
