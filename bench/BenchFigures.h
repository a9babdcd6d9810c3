#pragma once

// What every benchmark program prints: one line per figure, ours beside the baseline as a ratio,
// and notes behind "# ".

#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QTextStream>

#include <algorithm>
#include <vector>

namespace bench {

inline QTextStream& out()
{
    static QTextStream stream(stdout);
    return stream;
}

inline double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

template <typename F> double timeMs(F&& f)
{
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e6;
}

// `baseline` names the baseline's column: "sqlite" or "qpainter".
inline void figure(const char* name, double ours, double base, const char* baseline = "sqlite")
{
    out() << name << " ours_ms=" << QString::number(ours, 'f', 3) << " " << baseline
          << "_ms=" << QString::number(base, 'f', 3) << " ratio=" << QString::number(base > 0 ? ours / base : 0, 'f', 2)
          << "\n"
          << Qt::flush;
}

// A line of /proc/self/status in kB ("VmRSS:", "VmHWM:"); 0 where there is none.
inline qint64 rssKb(const char* key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

inline void note(const QString& text) { out() << "# " << text << "\n" << Qt::flush; }

} // namespace bench
