#include "QN7Form.h"

#include "CasellaData.h"
#include "ContatoriChiavi.h"
#include "Dialetto.h"
#include "ElencoRecord.h"
#include "Errori.h"
#include "FinestraRecord.h"
#include "Messaggi.h"
#include "Sql.h"
#include "Riservazioni.h"
#include "Transazione.h"
#include "ValoriSql.h"

#include <QAbstractButton>

#include <algorithm>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDate>
#include <QHash>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTextEdit>
#include <QToolBar>
#include <QWidget>

RecordsetPtr QN7Form::GetRecordset(const QString& sql, const Parametri& p, Recordset::Modo modo) {
    ConnettoreDati c;
    c.impostaParametri(parametri());
    c.SQLString(sql);
    c.ApriConn();
    return c.ApriRS(p, modo);
}

QVariant QN7Form::GetValore(const QString& sql, const QString& campo, const Parametri& p) {
    // One value, read as a recordset would give it, from the statement kept prepared.
    const QSqlDatabase db = Connessioni::apri(parametri());
    const std::shared_ptr<Sql::IstruzioneRiusata> istruzione = Sql::preparataRiusata(db, sql, p);
    QSqlQuery& q = istruzione->query;
    if (!q.next()) {
        q.finish();
        return QVariant();
    }
    const QSqlRecord rec = q.record();
    int i = 0;
    while (i < rec.count() && rec.fieldName(i).compare(campo, Qt::CaseInsensitive) != 0)
        ++i;
    if (i == rec.count()) {
        q.finish();
        throw ErroreApplicazione(3265, QStringLiteral("Item cannot be found in the collection corresponding to the "
                                                      "requested name or ordinal. (%1)")
                                           .arg(campo));
    }
    const bool sqlite = Dialetto::motore(db) == Motore::SQLite;
    const QVariant v =
        ValoriSql::leggi(q, i, sqlite, sqlite ? ValoriSql::tipiDichiaratiSQLite(q, rec.count()) : QVector<QByteArray>());
    q.finish();
    return v;
}

QString QN7Form::GetTesto(const QString& sql, const QString& campo, const Parametri& p) {
    const QVariant v = GetValore(sql, campo, p);
    if (!v.isValid() || v.isNull())
        return QString();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    return v.toString();
}

int QN7Form::EseguiQuery(const QString& sql, const Parametri& p) {
    ConnettoreDati c;
    c.impostaParametri(parametri());
    c.SQLString(sql);
    return c.EseguiSQL(p);
}

int QN7Form::MSGYesNO(const QString& messaggio, const QString& titolo) {
    return Messaggi::domandaOkAnnulla(messaggio, titolo) == Messaggi::OK ? Messaggi::OK : Messaggi::Annulla;
}

namespace {
QStringList partiData(const QVariant& data) {
    QString testo;
    if (data.typeId() == QMetaType::QDate)
        testo = data.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    else if (data.typeId() == QMetaType::QDateTime)
        testo = data.toDateTime().date().toString(QStringLiteral("dd/MM/yyyy"));
    else
        testo = data.toString();
    if (testo.isEmpty())
        return {};
    const QStringList parti = testo.split(QLatin1Char('/'));
    if (parti.size() < 3)
        throw ErroreApplicazione(9, QStringLiteral("Subscript out of range"));
    return parti;
}
} // namespace

QString QN7Form::FormatDate(const QVariant& data) {
    const QStringList p = partiData(data);
    if (p.isEmpty())
        return QString();
    return p[1] + QLatin1Char('/') + p[0] + QLatin1Char('/') + p[2];
}

QString QN7Form::FormatDateISO(const QVariant& data) {
    const QStringList p = partiData(data);
    if (p.isEmpty())
        return QString();
    return p[2] + p[1] + p[0];
}

void QN7Form::CaricaCampoAnag(QWidget* /*form*/, const QString& idAnag, QWidget* campoAnag) {
    if (idAnag.trimmed().isEmpty())
        return;
    RecordsetPtr rs = GetRecordset(
        QStringLiteral("SELECT PartitaIVA, Indirizzo, Cap, Citta, Provincia FROM TAB_Anagrafiche WHERE IDAnagrafica = :id"),
        {{QStringLiteral("id"), idAnag.trimmed()}});
    const QString blocco =
        bloccoAnagrafica(rs->testo(QStringLiteral("PartitaIVA")), rs->testo(QStringLiteral("Indirizzo")),
                         rs->testo(QStringLiteral("Cap")), rs->testo(QStringLiteral("Citta")),
                         rs->testo(QStringLiteral("Provincia")));
    rs->Close();
    scriviCampoAnag(campoAnag, blocco);
}

QString QN7Form::bloccoAnagrafica(const QString& partitaIva, const QString& indirizzo, const QString& cap,
                                  const QString& citta, const QString& provincia) {
    QString blocco;
    if (!partitaIva.isEmpty())
        blocco = QStringLiteral("Partita IVA: ") + partitaIva + QStringLiteral("\r\n");
    return blocco + indirizzo + QLatin1Char(' ') + cap + QLatin1Char(' ') + citta + QLatin1Char(' ') + provincia;
}

void QN7Form::scriviCampoAnag(QWidget* campoAnag, const QString& blocco) {
    if (auto* le = qobject_cast<QLineEdit*>(campoAnag))
        le->setText(blocco);
    else if (auto* te = qobject_cast<QTextEdit*>(campoAnag))
        te->setPlainText(blocco);
    else if (auto* pe = qobject_cast<QPlainTextEdit*>(campoAnag))
        pe->setPlainText(blocco);
}

// ---- numbering ----

QString QN7Form::colonnaSerie(const QString& serie) {
    static const QStringList serie_ = {
        QStringLiteral("1_Offerte"),        QStringLiteral("2_OrdiniDaCliente"),
        QStringLiteral("3_DDTEmessi"),      QStringLiteral("4_FattureEmesse"),
        QStringLiteral("5_NoteCredito"),    QStringLiteral("11_OrdiniAFornitore"),
        QStringLiteral("13_DDTAFornitore"), QStringLiteral("22_FattureAccompagnatorie"),
        QStringLiteral("Protocollo"),       QStringLiteral("MovMagCar"),
        QStringLiteral("MovMagScar"),       QStringLiteral("MovMagScon"),
        QStringLiteral("MovMagCPF")};
    for (const QString& s : serie_)
        if (s.compare(serie.trimmed(), Qt::CaseInsensitive) == 0)
            return s;
    throw ErroreApplicazione(3265,
                             QStringLiteral("Item cannot be found in the collection corresponding to the "
                                            "requested name or ordinal. (%1)")
                                 .arg(serie));
}

QString QN7Form::NumeroSeiCifre(int numero) {
    const QString n = QString::number(numero);
    if (n.size() > 6)
        throw ErroreApplicazione(5, QStringLiteral("Invalid procedure call or argument"));
    return n.rightJustified(6, QLatin1Char('0'));
}

void QN7Form::verificaAnnoNumerazione(int anno) {
    if (anno < 1900 || anno > 9999)
        throw ErroreApplicazione(5, QStringLiteral("Anno di numerazione non valido: %1").arg(anno));
}

int QN7Form::ProssimoNumero(int anno, const QString& serie) {
    verificaAnnoNumerazione(anno);
    const QString col = Dialetto::nome(colonnaSerie(serie));
    EseguiQuery(QStringLiteral("INSERT INTO TAB_Numerazioni (Anno) VALUES (:anno) ON CONFLICT DO NOTHING"),
                {{QStringLiteral("anno"), anno}});
    const QVariant v = GetValore(
        QStringLiteral("SELECT COALESCE(%1, 0) AS Ultimo FROM TAB_Numerazioni WHERE Anno = :anno").arg(col),
        QStringLiteral("Ultimo"), {{QStringLiteral("anno"), anno}});
    return v.toInt() + 1;
}

void QN7Form::SetNumeroDoc(int anno, const QString& serie, QWidget* form) {
    const int prossimo = ProssimoNumero(anno, serie);
    auto* text3 = form ? form->findChild<QLineEdit*>(QStringLiteral("Text3")) : nullptr;
    if (!text3)
        throw ErroreApplicazione(438, QStringLiteral("Object doesn't support this property or method"));
    text3->setText(NumeroSeiCifre(prossimo));
}

int QN7Form::RegNumeroDoc(const QString& serie, int anno) {
    verificaAnnoNumerazione(anno);
    const QString col = Dialetto::nome(colonnaSerie(serie));
    const Parametri p{{QStringLiteral("anno"), anno}};
    const QString prendi =
        QStringLiteral("UPDATE TAB_Numerazioni SET %1 = COALESCE(%1, 0) + 1 WHERE Anno = :anno RETURNING %1")
            .arg(col);
    for (int tentativo = 0; tentativo < 2; ++tentativo) {
        RecordsetPtr rs = GetRecordset(prendi, p);
        if (!rs->Eof())
            return rs->Field(0).toInt();
        // No row for the year yet: create it (a concurrent creator wins harmlessly) and retry.
        EseguiQuery(
            QStringLiteral("INSERT INTO TAB_Numerazioni (Anno) VALUES (:anno) ON CONFLICT DO NOTHING"), p);
    }
    throw ErroreDatabase(-2147217900,
                         QStringLiteral("Numbering row of year %1 could not be created.").arg(anno));
}

// ---- record binding ----

namespace {

const char* const MsgOggetto = "Object doesn't support this property or method";

// A child of the window by object name, without regard to case.
QWidget* figlioPerNome(QWidget* finestra, const QString& nome) {
    if (!finestra)
        return nullptr;
    const QList<QWidget*> figli = finestra->findChildren<QWidget*>();
    for (QWidget* w : figli)
        if (w->objectName().compare(nome, Qt::CaseInsensitive) == 0)
            return w;
    return nullptr;
}

// True when w sits inside a compound control (the editor of a spin box, combo box or grid),
// whose inner text box is not a control of the window.
bool dentroControlloComposto(QWidget* w, QWidget* finestra) {
    for (QWidget* p = w->parentWidget(); p && p != finestra; p = p->parentWidget())
        if (qobject_cast<QAbstractSpinBox*>(p) || qobject_cast<QComboBox*>(p) ||
            qobject_cast<QAbstractItemView*>(p))
            return true;
    return false;
}

bool sullaBarra(QWidget* w, QWidget* finestra) {
    for (QWidget* p = w; p && p != finestra; p = p->parentWidget())
        if (qobject_cast<QToolBar*>(p))
            return true;
    return false;
}

// The grid step of the save and of the key reservation: the rows grid "Fg1" set late-bound
// through its Editable and SelectionMode properties. A window without the grid is skipped.
struct StatoGriglia {
    QPointer<QWidget> griglia;
    QVariant editable, selectionMode;
};

StatoGriglia passoGriglia(QWidget* finestra, int editable, int selectionMode) {
    StatoGriglia s;
    s.griglia = figlioPerNome(finestra, QStringLiteral("Fg1"));
    if (s.griglia) {
        s.editable = s.griglia->property("Editable");
        s.selectionMode = s.griglia->property("SelectionMode");
        s.griglia->setProperty("Editable", editable);
        s.griglia->setProperty("SelectionMode", selectionMode);
    }
    return s;
}

// What the user sees of a record window, taken before a save and put back when the save fails,
// so the window stays in edit mode with what was typed.
class Fotografia {
public:
    explicit Fotografia(FinestraRecord* f) : m_finestra(f), m_id(f->ID) {
        const QList<QWidget*> figli = f->findChildren<QWidget*>();
        for (QWidget* w : figli) {
            // Tool buttons follow their tools, which are put back below.
            if (!sullaBarra(w, f))
                m_abilitati.append({w, !w->testAttribute(Qt::WA_ForceDisabled)});
            if (auto* data = qobject_cast<CasellaData*>(w)) {
                m_caselleData.append({data, data->valore()});
            } else if (auto* le = qobject_cast<QLineEdit*>(w)) {
                if (!dentroControlloComposto(le, f))
                    m_testi.append({le, le->text()});
            } else if (auto* cb = qobject_cast<QComboBox*>(w)) {
                m_combo.append({cb, cb->currentIndex(), cb->currentText()});
            } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
                if (b->isCheckable())
                    m_spunte.append({b, b->isChecked()});
            } else if (auto* pt = qobject_cast<QPlainTextEdit*>(w)) {
                m_righe.append({pt, pt->toPlainText()});
            } else if (auto* te = qobject_cast<QTextEdit*>(w)) {
                m_righeRicche.append({te, te->toPlainText()});
            }
        }
        for (int id : f->ActiveBar21->identificativi())
            m_strumenti.append({id, f->ActiveBar21->Tools(id).isEnabled()});
    }

    void ripristina() {
        if (!m_finestra)
            return;
        m_finestra->ID = m_id;
        for (const auto& [w, abilitato] : std::as_const(m_abilitati))
            if (w)
                w->setEnabled(abilitato);
        for (const auto& [le, t] : std::as_const(m_testi))
            if (le) {
                const QSignalBlocker b(le);
                le->setText(t);
            }
        for (const auto& c : std::as_const(m_combo))
            if (c.combo) {
                const QSignalBlocker b(c.combo);
                c.combo->setCurrentIndex(c.indice);
                if (c.combo->isEditable())
                    c.combo->setEditText(c.testo);
            }
        for (const auto& [b, v] : std::as_const(m_spunte))
            if (b) {
                const QSignalBlocker bl(b);
                b->setChecked(v);
            }
        for (const auto& [d, v] : std::as_const(m_caselleData))
            if (d) {
                const QSignalBlocker b(d);
                d->impostaValore(v);
            }
        for (const auto& [pt, t] : std::as_const(m_righe))
            if (pt) {
                const QSignalBlocker b(pt);
                pt->setPlainText(t);
            }
        for (const auto& [te, t] : std::as_const(m_righeRicche))
            if (te) {
                const QSignalBlocker b(te);
                te->setPlainText(t);
            }
        for (const auto& [id, abilitato] : std::as_const(m_strumenti))
            if (m_finestra->ActiveBar21->esiste(id))
                m_finestra->ActiveBar21->Tools(id).setEnabled(abilitato);
    }

private:
    struct Combo {
        QPointer<QComboBox> combo;
        int indice;
        QString testo;
    };
    QPointer<FinestraRecord> m_finestra;
    QVariant m_id;
    QList<std::pair<QPointer<QWidget>, bool>> m_abilitati;
    QList<std::pair<QPointer<QLineEdit>, QString>> m_testi;
    QList<Combo> m_combo;
    QList<std::pair<QPointer<QAbstractButton>, bool>> m_spunte;
    QList<std::pair<QPointer<CasellaData>, QDate>> m_caselleData;
    QList<std::pair<QPointer<QPlainTextEdit>, QString>> m_righe;
    QList<std::pair<QPointer<QTextEdit>, QString>> m_righeRicche;
    QList<std::pair<int, bool>> m_strumenti;
};

} // namespace

std::function<void()> QN7Form::fotografia(FinestraRecord* finestra) {
    auto f = std::make_shared<Fotografia>(finestra);
    return [f] { f->ripristina(); };
}

void QN7Form::CaricaID(QWidget* FormID, FinestraRecord* FormAssegnaID, const QString& NomeCol) {
    if (FormAssegnaID->inModifica())
        return;
    QWidget* fg1 = figlioPerNome(FormID, QStringLiteral("Fg1"));
    if (!fg1)
        throw ErroreApplicazione(438, QString::fromLatin1(MsgOggetto));
    int col = -1;
    if (!QMetaObject::invokeMethod(fg1, "ColIndex", Qt::DirectConnection, Q_RETURN_ARG(int, col),
                                   Q_ARG(QString, NomeCol)))
        throw ErroreApplicazione(438, QString::fromLatin1(MsgOggetto));
    if (col < 0)
        throw ErroreApplicazione(381, QStringLiteral("Invalid Col value"));
    fg1->setProperty("Col", col);
    const int riga = fg1->property("Row").toInt();
    QString testo;
    if (!QMetaObject::invokeMethod(fg1, "TextMatrix", Qt::DirectConnection, Q_RETURN_ARG(QString, testo),
                                   Q_ARG(int, riga), Q_ARG(int, col)))
        throw ErroreApplicazione(438, QString::fromLatin1(MsgOggetto));
    FormAssegnaID->ID = testo;
}

void QN7Form::RSxModifica(FinestraRecord* FormDaAprire, const QString& NewSQL, const Parametri& p,
                          const QVariant& chiave) {
    if (FormDaAprire->inModifica()) {
        FormDaAprire->show();
        FormDaAprire->raise();
        FormDaAprire->activateWindow();
        return;
    }
    RecordsetPtr rs = GetRecordset(NewSQL, p);
    if (rs->Eof()) {
        rs->Close();
        return;
    }
    if (chiave.isValid())
        FormDaAprire->ID = chiave;
    FormDaAprire->caricaRecord(rs);
    FormDaAprire->show();
}

namespace {

// The order values of one row as the engine holds them, so that binding them back compares
// exactly (SQLite dates stay their stored text, PostgreSQL numbers their exact digits).
QVariantList valoriOrdine(const ParametriConnessione& conn, const ElencoRecord& elenco, const Parametri& p,
                          const QVariant& chiave) {
    QSqlDatabase db = Connessioni::apri(conn);
    const bool sqlite = Dialetto::motore(db) == Motore::SQLite;
    Parametri tutti = p;
    tutti.insert(QStringLiteral("qg_k"), chiave);
    const std::shared_ptr<Sql::IstruzioneRiusata> istruzione = Sql::preparataRiusata(
        db, elenco.queryValori(), tutti, sqlite ? QSql::LowPrecisionDouble : QSql::HighPrecision);
    QSqlQuery& q = istruzione->query;
    QVariantList valori;
    if (q.next())
        for (int i = 0; i < elenco.termini().size(); ++i)
            valori << q.value(i);
    q.finish();
    return valori;
}

} // namespace

void QN7Form::MoveRecord(const QString& CampoID, FinestraRecord* NomeForm, const QString& direzione,
                         const QString& MoveSql, const Parametri& p) {
    // The list taken apart once per list text and key (the windows' lists are fixed texts).
    static QHash<QString, std::shared_ptr<const std::optional<ElencoRecord>>> analizzati;
    const QString chiaveElenco = CampoID + QLatin1Char('|') + MoveSql;
    std::shared_ptr<const std::optional<ElencoRecord>> analizzato = analizzati.value(chiaveElenco);
    if (!analizzato) {
        if (analizzati.size() >= 256)
            analizzati.clear();
        analizzato = std::make_shared<const std::optional<ElencoRecord>>(ElencoRecord::analizza(MoveSql, CampoID));
        analizzati.insert(chiaveElenco, analizzato);
    }
    const std::optional<ElencoRecord>& elenco = *analizzato;
    if (!elenco) {
        MoveRecordLeggendoTutto(CampoID, NomeForm, direzione, MoveSql, p);
        return;
    }
    // The marker of a new code, no key at all, or a key no longer in the list gives the first row.
    const QVariant& id = NomeForm->ID;
    const bool conChiave = id.isValid() && !id.isNull() && !NomeForm->nuovoCodice();
    RecordsetPtr rs;
    const bool versoLaFine = direzione == QLatin1String("precedente");
    if (versoLaFine || direzione == QLatin1String("successivo")) {
        // A step needs only the order values of the record shown, then its neighbour. Most steps
        // find it in one statement that reads those values itself.
        const bool sqlite = Dialetto::motore(Connessioni::apri(parametri())) == Motore::SQLite;
        if (conChiave) {
            Parametri pk = p;
            pk.insert(QStringLiteral("qg_k"), id);
            RecordsetPtr vicino = GetRecordset(elenco->passoDiretto(versoLaFine, sqlite), pk);
            if (!vicino->Eof()) {
                NomeForm->ID = vicino->Field(CampoID);
                NomeForm->caricaRecord(vicino);
                return;
            }
        }
        QVariantList valori;
        if (conChiave)
            valori = valoriOrdine(parametri(), *elenco, p, id);
        // The direct statement just found nothing from these values, all known: its twin, the
        // first of the step's statements, is left out.
        bool saltaPrimo =
            !valori.isEmpty() && std::none_of(valori.cbegin(), valori.cend(), [](const QVariant& v) { return v.isNull(); });
        if (valori.isEmpty()) {
            RecordsetPtr primo = GetRecordset(elenco->queryPrimo(), p);
            if (primo->Eof()) {
                primo->Close();
                NomeForm->close();
                return;
            }
            valori = valoriOrdine(parametri(), *elenco, p, primo->Field(CampoID));
        }
        for (const ElencoRecord::Passo& passo : elenco->passi(valori, versoLaFine, sqlite)) {
            if (saltaPrimo) {
                saltaPrimo = false;
                continue;
            }
            Parametri pp = p;
            pp.insert(passo.parametri);
            RecordsetPtr vicino = GetRecordset(passo.sql, pp);
            if (!vicino->Eof()) {
                rs = vicino;
                break;
            }
        }
        if (!rs)
            return; // past either end: the window keeps its record
    } else {
        if (conChiave) {
            Parametri pk = p;
            pk.insert(QStringLiteral("qg_k"), id);
            rs = GetRecordset(elenco->queryChiave(), pk);
        }
        if (!rs || rs->Eof()) {
            rs = GetRecordset(elenco->queryPrimo(), p);
            if (rs->Eof()) {
                rs->Close();
                NomeForm->close();
                return;
            }
        }
    }
    NomeForm->ID = rs->Field(CampoID);
    NomeForm->caricaRecord(rs);
}

void QN7Form::MoveRecordLeggendoTutto(const QString& CampoID, FinestraRecord* NomeForm,
                                      const QString& direzione, const QString& MoveSql, const Parametri& p) {
    RecordsetPtr rs = GetRecordset(MoveSql, p);
    if (rs->RecordCount() == 0) {
        rs->Close();
        NomeForm->close();
        return;
    }
    // The marker of a new code, or no key at all, matches no row: the first row is shown.
    const QVariant& id = NomeForm->ID;
    const bool cerca = id.isValid() && !id.isNull() && !NomeForm->nuovoCodice();
    if (!cerca || !rs->Find(CampoID, id))
        rs->MoveFirst();
    if (direzione == QLatin1String("successivo"))
        rs->MovePrevious();
    else if (direzione == QLatin1String("precedente"))
        rs->MoveNext();
    if (rs->Bof() || rs->Eof()) {
        rs->Close();
        return;
    }
    NomeForm->ID = rs->Field(CampoID);
    NomeForm->caricaRecord(rs);
}

void QN7Form::RSxSalvare(FinestraRecord* FormDaAprire, const QString& MySQL1, const Parametri& p1,
                         const QString& MySQL2, const Parametri& p2) {
    // The save whose commit lost its answer was recorded: the window as that save left it, nothing
    // written again.
    if (FormDaAprire->salvataggioGiaRegistrato())
        return;
    Fotografia prima(FormDaAprire);
    const StatoGriglia griglia = passoGriglia(FormDaAprire, 0, 1);
    try {
        // Run once more, from the window as it was, when another workstation's schema change
        // fails the first run: the same as the user's second "Salva".
        Transazione::esegui(
            parametri(),
            [&] {
                RecordsetPtr rs1 = GetRecordset(MySQL1, p1);
                RecordsetPtr rs2;
                if (!MySQL2.isEmpty())
                    rs2 = GetRecordset(MySQL2, p2);
                FormDaAprire->verificaVersione();
                FormDaAprire->SalvaDati(rs1, rs2);
                FormDaAprire->leggiVersioneSalvata();
            },
            [&] { prima.ripristina(); });
    } catch (...) {
        // A commit without answer: the window keeps, besides what was typed, the state the save
        // left it in, for the next "Salva" to show once the server says the commit was recorded.
        bool verificabile = false;
        try {
            throw;
        } catch (const EsitoIgnoto& e) {
            if (e.transazione() > 0) {
                auto dopo = std::make_shared<Fotografia>(FormDaAprire);
                verificabile =
                    FormDaAprire->salvataggioSenzaRisposta(e.transazione(), [dopo] { dopo->ripristina(); });
            }
        } catch (...) {
        }
        prima.ripristina();
        if (griglia.griglia) {
            griglia.griglia->setProperty("Editable", griglia.editable);
            griglia.griglia->setProperty("SelectionMode", griglia.selectionMode);
        }
        // A server out of reach, or a connection dropped before the commit, is told as a save
        // that stored nothing and can be repeated.
        try {
            throw;
        } catch (const EsitoIgnoto& e) {
            if (verificabile)
                throw Connessioni::esitoIgnotoSalvataggio(parametri(), e.transazione());
        } catch (const std::exception& e) {
            Connessioni::controllaSalvataggio(parametri(), e);
        }
        throw;
    }
}

void QN7Form::IDxNuovo(FinestraRecord* FormDaAprire, const QString& MiaSQL, const QString& CampoDB) {
    static const QRegularExpression elenco(
        QStringLiteral("^\\s*SELECT\\s+(?:[A-Za-z_][A-Za-z0-9_]*\\.)?[A-Za-z_][A-Za-z0-9_]*\\s+FROM\\s+"
                       "([A-Za-z_][A-Za-z0-9_]*|\"[A-Za-z0-9_]+\")\\s*;?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression identificatore(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*\\z"));
    const QRegularExpressionMatch m = elenco.match(MiaSQL);
    if (!m.hasMatch() || !identificatore.match(CampoDB).hasMatch())
        throw ErroreApplicazione(5, QStringLiteral("Invalid procedure call or argument"));
    QString tabella = m.captured(1);
    if (tabella.startsWith(QLatin1Char('"')))
        tabella = tabella.mid(1, tabella.size() - 2);

    constexpr int Tentativi = 5;
    QStringList prese;
    for (int tentativo = 1;; ++tentativo) {
        qlonglong nuovo = 0;
        try {
            Transazione tr(parametri());
            const QSqlDatabase db = Connessioni::apri(parametri());
            nuovo = ContatoriChiavi::prendi(db, tabella, CampoDB).first();
            const qlonglong versione = Riservazioni::inserisci(db, tabella, CampoDB, nuovo);
            tr.conferma();
            // Only a reserved key changes the window: a failure leaves it as it was.
            passoGriglia(FormDaAprire, 2, 0);
            FormDaAprire->ID = nuovo;
            FormDaAprire->segnaRiservata(nuovo, versione);
            return;
        } catch (const ErroreDatabase& e) {
            // The key was stored by other means (older data, an import, an earlier version): the
            // counter moves past it and the stored keys, and the next one is tried.
            if (!e.violazioneChiave())
                throw;
            // No key taken yet: another workstation made the table's counter at the same moment;
            // the counter is there now, and the next attempt takes from it.
            if (nuovo <= 0 && tentativo >= Tentativi)
                throw;
            if (nuovo > 0)
                prese << QString::number(nuovo);
            if (prese.size() >= Tentativi)
                throw Rifiuto(
                    QStringLiteral("Non è possibile iniziare il nuovo inserimento:"),
                    QStringLiteral("Le chiavi proposte per il nuovo inserimento (%1) risultano già "
                                   "usate nel database da dati scritti per altra via. Nel database non "
                                   "è stato scritto nulla e la finestra è rimasta com'era.\r\n\r\n"
                                   "Riprovare \"Nuovo\"; se il problema si ripete, rivolgersi "
                                   "all'assistenza.")
                        .arg(prese.join(QStringLiteral(", "))));
            Transazione tr(parametri());
            ContatoriChiavi::allinea(Connessioni::apri(parametri()), tabella, CampoDB, nuovo);
            tr.conferma();
        }
    }
}

namespace {
// Every widget marked for edit mode, in the order it was marked (the order windows build their
// controls): a window's own are picked out of it instead of walking all its children, as every
// step through records enables or disables them.
QList<QWidget*>& campiMarcati() {
    // Never destroyed: windows that static objects own may go at the program's exit, after a
    // static list would have.
    static auto* campi = new QList<QWidget*>;
    return *campi;
}

bool discendente(const QObject* o, const QObject* antenato) {
    for (o = o->parent(); o; o = o->parent())
        if (o == antenato)
            return true;
    return false;
}
} // namespace

void QN7Form::segnaCampoInput(QWidget* w, bool input) {
    w->setProperty(ProprietaCampoInput, input);
    QList<QWidget*>& campi = campiMarcati();
    const bool presente = campi.contains(w);
    if (input && !presente) {
        campi.append(w);
        QObject::connect(w, &QObject::destroyed, [w] { campiMarcati().removeOne(w); });
    } else if (!input && presente) {
        campi.removeOne(w);
    }
}

void QN7Form::AbilitaControlli(QWidget* Form, bool Abilita) {
    if (!Form)
        return;
    QList<QWidget*> campi;
    for (QWidget* w : std::as_const(campiMarcati()))
        if (discendente(w, Form))
            campi.append(w);
    for (QWidget* w : std::as_const(campi))
        w->setEnabled(Abilita);
}

void QN7Form::SvuotaCampi(QWidget* Form, bool senzaGestori) {
    if (!Form)
        return;
    // Emptying a box runs its change handlers, which may let pending events run and delete
    // widgets of the list (a grid's cell editor): each one is guarded and skipped once gone.
    QList<QPointer<QWidget>> figli;
    for (QWidget* w : Form->findChildren<QWidget*>())
        figli.append(w);
    for (const QPointer<QWidget>& w : std::as_const(figli)) {
        if (!w)
            continue;
        const QSignalBlocker silenzio(senzaGestori ? w.data() : nullptr);
        if (qobject_cast<CasellaData*>(w.data())) {
            // Date boxes keep their date.
        } else if (auto* le = qobject_cast<QLineEdit*>(w.data())) {
            if (!dentroControlloComposto(le, Form))
                le->clear();
        } else if (auto* cb = qobject_cast<QComboBox*>(w.data())) {
            // A combo limited to its list cannot take an empty text: it stays as it is.
            if (cb->isEditable()) {
                cb->setCurrentIndex(-1);
                cb->clearEditText();
            }
        } else if (auto* pt = qobject_cast<QPlainTextEdit*>(w.data())) {
            pt->clear();
        } else if (auto* te = qobject_cast<QTextEdit*>(w.data())) {
            te->clear();
        }
    }
}

void QN7Form::ButtonModifica(FinestraRecord* FormName) {
    if (!FormName->inModifica()) {
        FormName->iniziaModifica();
        FormName->fotografaPrimaDellaModifica();
    }
    ActiveBar* b = FormName->ActiveBar21;
    for (int i : {0, 1, 2})
        b->Tools(i).setEnabled(false);
    for (int i : {3, 4})
        b->Tools(i).setEnabled(true);
    for (int i : {5, 6, 7, 8})
        b->Tools(i).setEnabled(false);
}

void QN7Form::ButtonDefault(FinestraRecord* FormName) {
    FormName->fineModifica();
    ActiveBar* b = FormName->ActiveBar21;
    for (int i : {0, 1, 2})
        b->Tools(i).setEnabled(true);
    for (int i : {3, 4, 5, 6})
        b->Tools(i).setEnabled(false);
    for (int i : {7, 8})
        b->Tools(i).setEnabled(true);
}
