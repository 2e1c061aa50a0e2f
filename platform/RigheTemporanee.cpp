#include "RigheTemporanee.h"

#include <QHash>
#include <QRegularExpression>

#include <memory>

namespace RigheTemporanee {

namespace {

// What wrote rows into some scratch tables, and writes them again.
struct Scrittore {
    QStringList tabelle;
    std::function<void()> scrivi;
};

struct Scritte {
    quint64 sessione = 0;
    std::shared_ptr<const Scrittore> scrittore;
};

// By connection and table (lower case), on the thread the connections belong to.
thread_local QHash<QString, Scritte> t_scritte;

QString chiave(const ParametriConnessione& p, const QString& tabella) {
    return p.chiave() + QLatin1Char('|') + tabella.toLower();
}

void scriviERegistra(const ParametriConnessione& p, const std::shared_ptr<const Scrittore>& s) {
    for (int volta = 0;; ++volta) {
        const quint64 prima = Connessioni::sessione(p);
        s->scrivi();
        if (Connessioni::sessione(p) == prima || volta == 2) {
            for (const QString& t : s->tabelle)
                t_scritte.insert(chiave(p, t), {prima, s});
            return;
        }
    }
}

} // namespace

void riempi(const ParametriConnessione& p, const QStringList& tabelle, const std::function<void()>& scrivi) {
    scriviERegistra(p, std::make_shared<const Scrittore>(Scrittore{tabelle, scrivi}));
}

void controlla(const ParametriConnessione& p, const QString& sql) {
    if (t_scritte.isEmpty())
        return;
    static const QRegularExpression nome(QStringLiteral("\\b(?:Temp_|Report_)\\w+\\b"),
                                         QRegularExpression::CaseInsensitiveOption);
    QStringList tabelle;
    for (auto it = nome.globalMatch(sql); it.hasNext();) {
        const QString t = it.next().captured(0);
        if (t_scritte.contains(chiave(p, t)) && !tabelle.contains(t, Qt::CaseInsensitive))
            tabelle << t;
    }
    if (tabelle.isEmpty())
        return;
    const quint64 sessione = Connessioni::sessione(p);
    for (const QString& t : std::as_const(tabelle)) {
        const auto it = t_scritte.constFind(chiave(p, t));
        // Written in this session (or again just now, with another table of the same writer).
        if (it == t_scritte.constEnd() || it->sessione == sessione)
            continue;
        const std::shared_ptr<const Scrittore> scrittore = it->scrittore; // the record is replaced
        scriviERegistra(p, scrittore);
    }
}

} // namespace RigheTemporanee
