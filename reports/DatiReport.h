#pragma once

#include "ElencoPaginato.h"
#include "FormulaSelezione.h"
#include "Mustache.h"

#include <QHash>
#include <QMetaType>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <algorithm>
#include <vector>

class QSqlDatabase;

// A value as the report shows it: dates day/month/year, decimals with the Italian separators and
// two to four decimals, NULL as nothing.
QString testoValore(const QVariant& v, QMetaType tipo = {});
// Key of a value for grouping: text without regard to case, numbers by value, dates as ISO.
QString chiaveValore(const QVariant& v);

// The rows of one statement as read, one after the other, kept compact (a register of a year
// holds a million cells: one value object each would take several times the memory, and
// touching that memory costs more than reading the rows).
struct Tabella {
    QStringList colonne;
    QVector<QMetaType> tipi;
    ElencoPaginato::Celle celle;
    int larghezza = 0;
    int righe = 0;
    QHash<QString, int> perNome; // lower case -> the last column of that name

    QVariant valore(int riga, int colonna) const { return celle.valore(riga, colonna); }
    QVector<QVariant> riga(int r) const {
        QVector<QVariant> v;
        v.reserve(larghezza);
        for (int c = 0; c < larghezza; ++c)
            v << celle.valore(r, c);
        return v;
    }
    int colonna(const QString& nome) const {
        int i = colonne.size() - 1;
        while (i >= 0 && colonne[i].compare(nome, Qt::CaseInsensitive) != 0)
            --i;
        return i;
    }
};

// Reads a statement straight from the connection; SQLite's date texts become dates as in the
// recordsets.
Tabella leggiTabella(const QSqlDatabase& db, const FormulaSelezione::Condizione& c);

// The key of a group: the keys of its row's first `livelli` grouping columns.
QString chiaveGruppo(const QVector<QVariant>& riga, const QVector<int>& indici, int livelli);
QString chiaveGruppo(const Tabella& t, int riga, const QVector<int>& indici, int livelli);

// The data of a report as the templates see them, read where they lie. The names (without
// regard to case):
// - the report: the shared values (@Criterio, Titolo, Pagina...), the named queries, the totals,
//   "righe" (every row) and "gruppi" (the outermost groups), each hiding the ones before it;
// - a row of the main query: its columns, then its linked lists;
// - a group: its first row's columns and linked lists, its totals, "righe" (its rows) and
//   "gruppi" (the groups one level in);
// - a document (an outermost group printed on its own): the group's names, then the shared
//   values and the named queries;
// - a row of a linked list or of a named query: its columns.
// "righe" and "gruppi" are matched only as written, in lower case.
class DatiReport : public Mustache::Sorgente {
public:
    enum TipoNodo { Radice, Riga, Gruppo, Documento, RigaTabella };
    enum TipoElenco { ElencoRighe, ElencoGruppi, ElencoCollegato, ElencoTabella };
    struct Collegato {
        QString nome;
        int indice; // of the link column in the main query
        Tabella tabella;
        QHash<QString, QVector<int>> perChiave;
    };
    struct Nominata {
        QString nome;
        Tabella tabella;
    };
    Tabella principale;
    QVector<int> indiciGruppi;
    QVector<QVector<int>> inizi; // per level, the first row of each group
    QVector<QHash<QString, QVector<QVariant>>> totaliGruppi;
    QVector<QVariant> totaliReport;
    QVector<QString> nomiTotali;
    QVector<QMetaType> tipiTotali;
    std::vector<Collegato> collegati;
    std::vector<Nominata> nominate;
    QVector<QPair<QString, QString>> comuni;

    // The lookups by lower-case name, built once the data are read.
    void indicizza() {
        for (int i = 0; i < nomiTotali.size(); ++i)
            m_totali.insert(nomiTotali[i].toLower(), i);
        for (int i = 0; i < int(collegati.size()); ++i)
            m_collegati.insert(collegati[std::size_t(i)].nome.toLower(), i);
        for (int i = 0; i < int(nominate.size()); ++i)
            m_nominate.insert(nominate[std::size_t(i)].nome.toLower(), i);
        for (int i = 0; i < comuni.size(); ++i)
            m_comuni.insert(comuni[i].first.toLower(), i);
    }

    // The groups' first rows, per level: a group runs while the keys of its level and the
    // ones outside it stay the same.
    void raggruppa() {
        for (int livello = 0; livello < indiciGruppi.size(); ++livello) {
            QVector<int> primi;
            QString precedente;
            for (int r = 0; r < principale.righe; ++r) {
                QString chiave = chiaveGruppo(principale, r, indiciGruppi, livello + 1);
                if (r == 0 || chiave != precedente)
                    primi << r;
                precedente = std::move(chiave);
            }
            inizi << primi;
        }
    }

    static Mustache::Nodo nodo(int tipo, int a = 0, int b = 0, int c = 0, const void* p = nullptr,
                               const void* q = nullptr) {
        return {tipo, a, b, c, p, q};
    }
    // The outermost groups, each a document of its own.
    QVector<Mustache::Nodo> documenti() const {
        QVector<Mustache::Nodo> d;
        if (inizi.isEmpty())
            return d;
        for (int k = 0; k < inizi[0].size(); ++k)
            d << nodo(Documento, 0, inizi[0][k], fineGruppo(0, k));
        return d;
    }

    bool cerca(const Mustache::Nodo& n, const Mustache::Nome& nome, Mustache::Valore& v) const override {
        switch (n.tipo) {
        case RigaTabella:
            return colonna(*static_cast<const Tabella*>(n.p), n.a, nome.minuscolo, v);
        case Riga:
            return cercaRiga(n.a, nome.minuscolo, v);
        case Gruppo:
        case Documento:
            if (nome.scritto == QLatin1String("gruppi") && n.a + 1 < inizi.size())
                return gruppi(n.a + 1, n.b, n.c, v);
            if (nome.scritto == QLatin1String("righe"))
                return righe(n.b, n.c, v);
            if (const auto t = m_totali.constFind(nome.minuscolo); t != m_totali.cend()) {
                const QVector<QVariant> valori =
                    totaliGruppi.value(n.a).value(chiaveGruppo(principale, n.b, indiciGruppi, n.a + 1));
                return testo(testoValore(valori.value(*t), tipiTotali.value(*t)), v);
            }
            if (cercaRiga(n.b, nome.minuscolo, v))
                return true;
            return n.tipo == Documento && (comune(nome.minuscolo, v) || nominata(nome.minuscolo, v));
        case Radice:
            if (nome.scritto == QLatin1String("gruppi") && !inizi.isEmpty())
                return gruppi(0, 0, principale.righe, v);
            if (nome.scritto == QLatin1String("righe"))
                return righe(0, principale.righe, v);
            if (const auto t = m_totali.constFind(nome.minuscolo); t != m_totali.cend())
                return testo(testoValore(totaliReport.value(*t), tipiTotali.value(*t)), v);
            return nominata(nome.minuscolo, v) || comune(nome.minuscolo, v);
        default:
            return false;
        }
    }

    Mustache::Nodo elemento(const Mustache::Valore& elenco, int i) const override {
        const Mustache::Nodo& e = elenco.nodo;
        switch (e.tipo) {
        case ElencoRighe:
            return nodo(Riga, e.b + i);
        case ElencoGruppi: {
            const int k = e.b + i;
            return nodo(Gruppo, e.a, inizi[e.a][k], fineGruppo(e.a, k));
        }
        case ElencoCollegato:
            return nodo(RigaTabella, (*static_cast<const QVector<int>*>(e.q))[i], 0, 0, e.p);
        default:
            return nodo(RigaTabella, i, 0, 0, e.p);
        }
    }

private:
    int fineGruppo(int livello, int k) const {
        return k + 1 < inizi[livello].size() ? inizi[livello][k + 1] : principale.righe;
    }

    static bool testo(const QString& t, Mustache::Valore& v) {
        v.tipo = t.isEmpty() ? Mustache::Valore::Tipo::Falso : Mustache::Valore::Tipo::Testo;
        v.testo = t;
        return true;
    }
    static bool elenco(int tipo, int quanti, Mustache::Valore& v, int a = 0, int b = 0,
                       const void* p = nullptr, const void* q = nullptr) {
        v.tipo = Mustache::Valore::Tipo::Elenco;
        v.quanti = quanti;
        v.nodo = nodo(tipo, a, b, 0, p, q);
        return true;
    }
    static bool colonna(const Tabella& t, int riga, const QString& nome, Mustache::Valore& v) {
        const auto c = t.perNome.constFind(nome);
        return c != t.perNome.cend() && testo(testoValore(t.valore(riga, *c), t.tipi.value(*c)), v);
    }
    bool righe(int da, int a, Mustache::Valore& v) const { return elenco(ElencoRighe, a - da, v, 0, da); }
    bool gruppi(int livello, int da, int a, Mustache::Valore& v) const {
        const QVector<int>& primi = inizi[livello];
        const int k0 = int(std::lower_bound(primi.cbegin(), primi.cend(), da) - primi.cbegin());
        const int k1 = int(std::lower_bound(primi.cbegin(), primi.cend(), a) - primi.cbegin());
        return elenco(ElencoGruppi, k1 - k0, v, livello, k0);
    }
    // A row of the main query: its linked lists, then its columns.
    bool cercaRiga(int riga, const QString& nome, Mustache::Valore& v) const {
        if (const auto e = m_collegati.constFind(nome); e != m_collegati.cend()) {
            const Collegato& c = collegati[std::size_t(*e)];
            const auto righe = c.perChiave.constFind(chiaveValore(principale.valore(riga, c.indice)));
            if (righe == c.perChiave.cend())
                return elenco(ElencoCollegato, 0, v, 0, 0, &c.tabella, nullptr);
            return elenco(ElencoCollegato, int(righe->size()), v, 0, 0, &c.tabella, &*righe);
        }
        return colonna(principale, riga, nome, v);
    }
    bool nominata(const QString& nome, Mustache::Valore& v) const {
        const auto q = m_nominate.constFind(nome);
        if (q == m_nominate.cend())
            return false;
        const Tabella& t = nominate[std::size_t(*q)].tabella;
        return elenco(ElencoTabella, t.righe, v, 0, 0, &t);
    }
    bool comune(const QString& nome, Mustache::Valore& v) const {
        const auto c = m_comuni.constFind(nome);
        return c != m_comuni.cend() && testo(comuni[*c].second, v);
    }

    QHash<QString, int> m_totali;
    QHash<QString, int> m_collegati;
    QHash<QString, int> m_nominate;
    QHash<QString, int> m_comuni;
};
