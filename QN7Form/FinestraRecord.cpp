#include "FinestraRecord.h"

#include "Connessioni.h"
#include "DatiGriglia.h"
#include "Dialetto.h"
#include "ErroreTrappola.h"
#include "Errori.h"
#include "FlexGrid.h"
#include "Messaggi.h"
#include "PosizioneFinestra.h"
#include "ProvaRisposta.h"
#include "QN7Form.h"
#include "Sql.h"
#include "Transazione.h"
#include "UscitaCasella.h"
#include "VersioniRecord.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHideEvent>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace {
std::function<void()> g_aggiornaLista;

// What becomes of a reserved row left behind (the housekeeping of Riservazioni).
QString rigaRiservataRimossaDaSola() {
    return QStringLiteral(
        "viene rimossa da sola quando la ditta viene riaperta su questo computer dopo la chiusura "
        "del programma, oppure da qualunque postazione dopo un giorno.");
}

// The subject of the window's messages in the middle of a sentence ("il documento").
QString minuscolo(const QString& soggetto) {
    return soggetto.isEmpty() ? soggetto : soggetto.left(1).toLower() + soggetto.mid(1);
}

// The removals of reserved rows that abandons left to the background (Connessioni::IstruzioneInSfondo),
// watched from the main thread by the program rather than by their windows, which may be closed
// meanwhile: each one that the server did not run is told once, as it ends, with what became of the
// row. The watch runs only while one is under way, and reads their state without waiting.
class RimozioniInSospeso : public QObject {
public:
    struct Rimozione {
        std::unique_ptr<Connessioni::IstruzioneInSfondo> istruzione;
        QString titolo; // of the window that abandoned the record
        QString server; // host:port
    };

    static void aggiungi(Rimozione r) {
        static QPointer<RimozioniInSospeso> istanza;
        if (!istanza)
            istanza = new RimozioniInSospeso(QCoreApplication::instance());
        istanza->m_rimozioni.push_back(std::move(r));
        if (!istanza->m_timer.isActive())
            istanza->m_timer.start();
    }

private:
    explicit RimozioniInSospeso(QObject* padre) : QObject(padre) {
        m_timer.setInterval(200);
        connect(&m_timer, &QTimer::timeout, this, [this] { controlla(); });
    }

    void controlla() {
        std::vector<Rimozione> concluse;
        for (auto it = m_rimozioni.begin(); it != m_rimozioni.end();) {
            if (it->istruzione->esito() == Connessioni::IstruzioneInSfondo::Esito::InCorso) {
                ++it;
            } else {
                concluse.push_back(std::move(*it));
                it = m_rimozioni.erase(it);
            }
        }
        if (m_rimozioni.empty())
            m_timer.stop();
        // Told after the list is settled: a message's own event loop runs this watch again.
        for (const Rimozione& r : concluse)
            racconta(r);
    }

    static void racconta(const Rimozione& r) {
        using Esito = Connessioni::IstruzioneInSfondo::Esito;
        const Esito esito = r.istruzione->esito();
        // Removed; or the company's database is gone, and the row with it.
        if (esito == Esito::Eseguita ||
            (esito == Esito::Rifiutata && r.istruzione->codice() == QLatin1String("3D000")))
            return;
        if (esito == Esito::SenzaRisposta) {
            Messaggi::mostra(
                {Messaggi::Tipo::Box, r.titolo,
                 QStringLiteral(
                     "Il server PostgreSQL %1 non ha risposto per %2 secondi dopo l'abbandono della "
                     "registrazione nuova.\r\n\r\nLa registrazione nuova è stata abbandonata senza "
                     "salvare nulla. La riga vuota che le era stata riservata resta nel database: %3")
                     .arg(r.server)
                     .arg(Connessioni::AttesaRete)
                     .arg(rigaRiservataRimossaDaSola()),
                 QStringLiteral("Il server PostgreSQL non risponde:")});
            return;
        }
        Messaggi::mostra(
            {Messaggi::Tipo::Box, r.titolo,
             QStringLiteral(
                 "La registrazione nuova è stata abbandonata senza salvare nulla, ma il server PostgreSQL "
                 "%1 non ha rimosso la riga vuota che le era stata riservata: resta nel database e %2")
                 .arg(r.server, rigaRiservataRimossaDaSola()),
             QStringLiteral("Riga riservata non rimossa:")});
    }

    std::vector<Rimozione> m_rimozioni;
    QTimer m_timer;
};

} // namespace

FinestraRecord::FinestraRecord(QN7Form& form, const QString& nomeFinestra, QWidget* parent)
    : QWidget(parent), m_form(form) {
    setObjectName(nomeFinestra);
    setWindowFlag(Qt::Window);
    layoutFinestra = new QVBoxLayout(this);
    ActiveBar21 = new ActiveBar(this);
    ActiveBar21->aggiungiStrumentiRecord();
    layoutFinestra->addWidget(ActiveBar21);
    connect(ActiveBar21, &ActiveBar::ToolClick, this, [this](Strumento* t) { ActiveBar21_ToolClick(t); });
}

bool FinestraRecord::inModifica() const {
    return !ActiveBar21->Tools(1).isEnabled();
}

void FinestraRecord::segnaCampoInput(QWidget* w, bool input) {
    QN7Form::segnaCampoInput(w, input);
}

QWidget* FinestraRecord::controllo(const QString& nome) const {
    const QList<QWidget*> figli = findChildren<QWidget*>();
    for (QWidget* w : figli)
        if (w->objectName().compare(nome, Qt::CaseInsensitive) == 0)
            return w;
    return nullptr;
}

QString FinestraRecord::tabellaRecord(QString* colonnaChiave) const {
    static const QRegularExpression re(
        QStringLiteral(
            "\\bFROM\\s+([A-Za-z_][A-Za-z0-9_]*)\\s+WHERE\\s+([A-Za-z_][A-Za-z0-9_]*)\\s*=\\s*:ID\\b"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(QuerySalva);
    if (!m.hasMatch())
        return {};
    if (colonnaChiave)
        *colonnaChiave = m.captured(2);
    return m.captured(1);
}

void FinestraRecord::segnaRiservata(const QVariant& chiave, qlonglong versione) {
    m_chiaveVersione = chiave;
    m_versione = versione;
    m_riservata = true;
}

void FinestraRecord::fineModifica() {
    // What an edit leaves on screen is not known to be the record as stored at the version read: until
    // a load reads the record again, the next edit reads it first.
    if (inModifica()) {
        m_chiaveLetta = QVariant();
        m_versioneLetta.reset();
    }
    m_chiaveVersione = QVariant();
    m_riservata = false;
    m_senzaRisposta.reset();
}

std::function<void()> FinestraRecord::fotografiaPropria() {
    QList<std::function<void()>> griglie;
    for (DatiGriglia* d : findChildren<DatiGriglia*>())
        if (std::function<void()> g = d->fotografia())
            griglie << std::move(g);
    return [griglie] {
        for (const std::function<void()>& g : griglie)
            g();
    };
}

std::function<void()> FinestraRecord::fotografia() {
    std::function<void()> controlli = QN7Form::fotografia(this);
    std::function<void()> propria = fotografiaPropria();
    return [controlli = std::move(controlli), propria = std::move(propria)] {
        // The window's own part first (its grids), then the controls and tools over it.
        if (propria)
            propria();
        controlli();
    };
}

void FinestraRecord::fotografaPrimaDellaModifica() {
    m_primaDellaModifica = m_primaDelNuovo ? m_primaDelNuovo : fotografia();
}

bool FinestraRecord::salvataggioSenzaRisposta(qlonglong transazione, std::function<void()> comeLoLasciava) {
    SenzaRisposta s;
    s.transazione = transazione;
    s.comeLoLasciava = std::move(comeLoLasciava);
    s.tabella = tabellaRecord(&s.colonnaChiave);
    if (s.tabella.isEmpty())
        return false;
    s.chiave = chiaveRecord();
    // The version the row keeps while no save lands on it: the one the edit started from.
    if (m_chiaveVersione.isValid())
        s.versioneIniziale = m_versione;
    s.versioneSalvata = std::exchange(m_versioneSalvata, std::nullopt);
    m_senzaRisposta = std::move(s);
    return true;
}

void FinestraRecord::leggiVersioneSalvata() {
    m_versioneSalvata.reset();
    if (m_form.parametri().motore() != Motore::PostgreSQL)
        return;
    QString chiave;
    const QString tabella = tabellaRecord(&chiave);
    const QSqlDatabase db = Connessioni::apri(m_form.parametri());
    if (tabella.isEmpty() || !Dialetto::haColonna(db, tabella, QStringLiteral("Versione")))
        return;
    if (const qlonglong v = VersioniRecord::leggi(db, tabella, chiave, chiaveRecord()); v >= 0)
        m_versioneSalvata = v;
}

QString FinestraRecord::ancheCondizioneRecord() const {
    const QString condizione = condizioneRecord();
    return condizione.isEmpty() ? QString() : QStringLiteral(" AND ") + condizione;
}

QString FinestraRecord::letturaVersione(const QString& tabella, const QString& chiave) const {
    return QStringLiteral("SELECT Versione FROM %1 WHERE %2 = :ID%3").arg(tabella, chiave, ancheCondizioneRecord());
}

bool FinestraRecord::salvataggioGiaRegistrato() {
    if (!m_giaRegistrato || !m_senzaRisposta)
        return false;
    m_senzaRisposta->comeLoLasciava();
    return true;
}

Dialetto::EsitoTransazione FinestraRecord::esitoSalvataggioPrecedente(bool* rigaAssente) {
    if (rigaAssente)
        *rigaAssente = false;
    const SenzaRisposta& s = *m_senzaRisposta;
    const QSqlDatabase db = Connessioni::apri(m_form.parametri());
    const Dialetto::EsitoTransazione esito = Dialetto::esitoTransazione(db, s.transazione);
    m_senzaRisposta->scrittoDopo = false;
    if (esito != Dialetto::EsitoTransazione::Confermata ||
        Dialetto::scrittaDa(db, s.tabella, s.colonnaChiave, s.chiave, s.transazione))
        return esito;
    // Its number committed, but the record was not last written by it. Every write that changes what
    // a window of the record shows gives the row a version never handed out before (VersioniRecord),
    // and no other write moves it: still the one the edit started from, the save never landed (its
    // number handed out again after a crash of the server); the one the save left, recorded, and
    // nothing a window shows written since; any other, another workstation wrote the record after that
    // save (edited it, or deleted it and made it again), and it is never written over.
    const QString condizione = condizioneRecord();
    QSqlQuery q = Sql::esegui(
        db,
        QStringLiteral("SELECT Versione, %3 FROM %1 WHERE %2 = :ID")
            .arg(s.tabella, s.colonnaChiave,
                 condizione.isEmpty() ? QStringLiteral("1")
                                      : QStringLiteral("CASE WHEN %1 THEN 1 ELSE 0 END").arg(condizione)),
        {{QStringLiteral("ID"), s.chiave}});
    const bool riga = q.next();
    const qlonglong v = riga ? q.value(0).toLongLong() : -1;
    // A record that is no longer this window's (a role taken away) is one deleted, once the save is
    // known to have landed.
    const bool presente = riga && q.value(1).toInt() != 0;
    q.finish();
    if (riga && s.versioneIniziale >= 0 && v == s.versioneIniziale)
        return Dialetto::EsitoTransazione::Annullata;
    if (!presente) {
        if (rigaAssente)
            *rigaAssente = true;
        return Dialetto::EsitoTransazione::Annullata;
    }
    // A new code had no row before: one there now, its number committed, is the save's own (another
    // workstation's row under that code would have failed it).
    m_senzaRisposta->scrittoDopo = !s.versioneSalvata || v != *s.versioneSalvata;
    return esito;
}

bool FinestraRecord::verificaSalvataggioPrecedente(bool& giaRegistrato) {
    giaRegistrato = false;
    if (!m_senzaRisposta)
        return true;
    Dialetto::EsitoTransazione esito = Dialetto::EsitoTransazione::Ignoto;
    bool rigaAssente = false;
    if (!ErroreTrappola::esegui(trappola(), QStringLiteral("SalvaDati"), [&] {
            try {
                // A connection the network already ended would carry nothing: opened afresh.
                if (Connessioni::finitaDallaRete(m_form.parametri()))
                    Connessioni::chiudi(m_form.parametri());
                esito = esitoSalvataggioPrecedente(&rigaAssente);
            } catch (const std::exception& e) {
                // The server cannot be asked: nothing of this press reached it, and the earlier save's
                // outcome is as unknown as before. Told as that, never as a save that stored nothing.
                if (Connessioni::causaInterruzione(m_form.parametri(), e, QString()).isEmpty())
                    throw;
                const ParametriConnessione& p = m_form.parametri();
                throw EsitoIgnoto(
                    QStringLiteral("Esito dell'operazione sconosciuto:"),
                    QStringLiteral(
                        "Il server PostgreSQL %1:%2 non risponde: non è ancora possibile sapere se l'ultimo "
                        "salvataggio, rimasto senza risposta, è stato registrato. La finestra resta in modifica "
                        "con i dati inseriti. Quando il server risponde di nuovo, premere \"Salva\": la finestra "
                        "controlla se il salvataggio è stato registrato e, se lo è, mostra i dati salvati; "
                        "altrimenti salva.")
                        .arg(p.hostPostgreSQL())
                        .arg(p.portaPostgreSQL()),
                    m_senzaRisposta->transazione);
            }
        }))
        return false;
    switch (esito) {
    case Dialetto::EsitoTransazione::Confermata:
        giaRegistrato = true;
        return true;
    case Dialetto::EsitoTransazione::InCorso:
        Messaggi::mostra({Messaggi::Tipo::Box, TitoloMessaggi.isEmpty() ? nome() : TitoloMessaggi,
                          QStringLiteral("Il server non ha ancora concluso il salvataggio precedente: non è ancora "
                                         "possibile sapere se è stato registrato. La finestra resta in modifica; "
                                         "premere di nuovo \"Salva\" tra qualche istante."),
                          QStringLiteral("Esito dell'operazione sconosciuto:")});
        return false;
    default:
        if (rigaAssente) {
            eliminatoDopoIlSalvataggio();
            return false;
        }
        // Rolled back (or no longer known): the save runs as any other, its version check included.
        m_senzaRisposta.reset();
        return true;
    }
}

void FinestraRecord::eliminatoDopoIlSalvataggio() {
    const QString titolo = TitoloMessaggi.isEmpty() ? nome() : TitoloMessaggi;
    // The save's number committed and the record's row is gone. A row the record had before the save
    // (a stored record, or the key "Nuovo" reserved) stays in place when the save never lands, its
    // number handed out again after a crash of the server included: another workstation deleted the
    // record after that save, which was recorded. From now on the record is one deleted elsewhere:
    // every save is refused by the version check, and "Annulla" leaves it.
    if (m_senzaRisposta->versioneIniziale >= 0) {
        m_senzaRisposta.reset();
        m_riservata = false;
        Messaggi::mostra(
            {Messaggi::Tipo::Box, titolo,
             QStringLiteral(
                 "%1 è stato eliminato da un'altra postazione. Il salvataggio di cui non si conosceva "
                 "l'esito era stato registrato e l'eliminazione è venuta dopo: i dati della finestra "
                 "non vengono salvati di nuovo. La finestra resta in modifica; premere \"Annulla\" per "
                 "abbandonare la modifica.")
                 .arg(soggettoRecord()),
             Connessioni::intestazioneMotivi()});
        return;
    }
    // A new code had no row before its save: deleted after a save that was recorded, or a save that
    // never landed (its number handed out again after a crash of the server) look the same. Nothing is
    // written unless the user saves again, knowing it.
    m_senzaRisposta.reset();
    Messaggi::mostra(
        {Messaggi::Tipo::Box, titolo,
         QStringLiteral(
             "%1 non è nel database: è stato eliminato da un'altra postazione dopo il salvataggio di "
             "cui non si conosceva l'esito, oppure quel salvataggio non è stato registrato. La finestra "
             "resta in modifica con i dati inseriti: premere di nuovo \"Salva\" per salvarli, oppure "
             "\"Annulla\" per abbandonarli.")
             .arg(soggettoRecord()),
         QStringLiteral("Esito dell'operazione sconosciuto:")});
}

bool FinestraRecord::convalida() {
    if (m_giaRegistrato)
        return true;
    // A record another workstation changed or deleted since the edit began is refused before the
    // checks' notices, some of which say the record will be saved all the same.
    if (!ErroreTrappola::esegui(trappola(), QStringLiteral("SalvaDati"), [this] { verificaVersione(false); }))
        return false;
    bool valido = false;
    ErroreTrappola::esegui(trappola(), QStringLiteral("CheckCAMPI"), [&] { valido = CheckCAMPI(); });
    return valido;
}

void FinestraRecord::caricaRecord(RecordsetPtr RS) {
    const int colonna = RS->indiceCampo(QStringLiteral("Versione"));
    const QVariant versione = colonna >= 0 ? RS->Field(colonna) : QVariant();
    m_chiaveLetta = QVariant();
    m_versioneLetta.reset();
    // An error the load reported may have left part of the record unshown: its version stays unknown.
    const quint64 errori = ErroreTrappola::trappati();
    LOADxLettura(RS);
    if (ErroreTrappola::trappati() != errori || !versione.isValid() || versione.isNull())
        return;
    m_chiaveLetta = chiaveRecord();
    m_versioneLetta = versione.toLongLong();
}

std::optional<qlonglong> FinestraRecord::versioneMostrata() const {
    return versioneMostrataNota() ? m_versioneLetta : std::nullopt;
}

void FinestraRecord::mostraVersione(qlonglong versione) {
    m_chiaveLetta = chiaveRecord();
    m_versioneLetta = versione;
}

void FinestraRecord::iniziaModifica() {
    if (m_riservata && m_chiaveVersione == ID)
        return;
    fineModifica();
    if (nuovoCodice() || !ID.isValid() || ID.isNull())
        return;
    QString chiave;
    const QString tabella = tabellaRecord(&chiave);
    if (tabella.isEmpty() ||
        !Dialetto::haColonna(Connessioni::apri(m_form.parametri()), tabella, QStringLiteral("Versione"))) {
        leggiPerModifica();
        return;
    }
    const QString leggi = letturaVersione(tabella, chiave);
    const QString titolo = TitoloMessaggi.isEmpty() ? nome() : TitoloMessaggi;
    bool cambiato = false;
    for (int letture = 1;; ++letture) {
        // The edit's own reads first, then the version: the same version the window's data was read
        // at means nothing was saved in between, so all of it belongs to that version.
        leggiPerModifica();
        const QVariant salvata =
            m_form.GetValore(leggi, QStringLiteral("Versione"), {{QStringLiteral("ID"), chiaveRecord()}});
        const bool nota = versioneMostrataNota();
        if (salvata.isValid() && nota && *m_versioneLetta == salvata.toLongLong())
            break;
        if (salvata.isValid() && letture > 3)
            throw Rifiuto(
                QStringLiteral("Modifica non possibile:"),
                QStringLiteral("%1 viene salvato in questo momento da un'altra postazione o da un'altra "
                               "finestra. La finestra lo mostra come è salvato ora: premere di nuovo "
                               "\"Modifica\" tra qualche istante.")
                    .arg(soggettoRecord()));
        // The record moved since the window read it, went, or the window cannot tell which version it
        // shows: it reads the record again.
        const QVariant chiaveMostrata = chiaveRecord();
        // What the window shows, and the version it was read at: put back when the re-read is cut
        // off halfway, so that a new head never stays over the old rows.
        const std::function<void()> comeEra = fotografia();
        const QVariant chiaveLetta = m_chiaveLetta;
        const std::optional<qlonglong> versioneLetta = m_versioneLetta;
        const quint64 errori = ErroreTrappola::trappati();
        ricarica();
        if (ErroreTrappola::trappati() != errori) {
            comeEra();
            m_chiaveLetta = chiaveLetta;
            m_versioneLetta = versioneLetta;
            // The re-read told its failure; a server gone, told already, stops here without more.
            Connessioni::apri(m_form.parametri());
            throw Rifiuto(
                QStringLiteral("Modifica non possibile:"),
                QStringLiteral("%1 non è stato riletto: la finestra lo mostra come lo aveva letto, e non può "
                               "essere modificato finché non lo mostra come è salvato.")
                    .arg(soggettoRecord()));
        }
        if (!salvata.isValid())
            throw Rifiuto(
                QStringLiteral("Modifica non possibile:"),
                QStringLiteral("%1 è stato eliminato da un'altra postazione o da un'altra finestra dopo "
                               "che questa finestra lo aveva letto: non può essere modificato.")
                    .arg(soggettoRecord()));
        // No longer in the window's list: the re-read shows another record, which is not the one to edit.
        if (chiaveRecord() != chiaveMostrata)
            throw Rifiuto(
                QStringLiteral("Modifica non possibile:"),
                QStringLiteral("%1 è stato cambiato da un'altra postazione o da un'altra finestra dopo "
                               "che questa finestra lo aveva letto e non fa più parte del suo elenco: "
                               "non può essere modificato qui.")
                    .arg(soggettoRecord()));
        // A list that reads no version: the one read before the list, so a save in between makes the
        // edit's save refused, never passed over.
        if (!versioneMostrataNota())
            mostraVersione(salvata.toLongLong());
        cambiato = cambiato || nota;
    }
    m_chiaveVersione = ID;
    m_versione = *m_versioneLetta;
    if (cambiato)
        Messaggi::mostra(
            {Messaggi::Tipo::Box, titolo,
             QStringLiteral("%1 è stato modificato da un'altra postazione o da un'altra finestra dopo "
                            "che questa finestra lo aveva letto. La finestra lo mostra ora come è "
                            "salvato, e la modifica parte da questi dati.")
                 .arg(soggettoRecord()),
             QStringLiteral("Dati aggiornati:")});
}

void FinestraRecord::verificaVersione(bool scrivi) {
    // A new code has nothing to compare.
    if (!m_chiaveVersione.isValid())
        return;
    QString chiave;
    const QString tabella = tabellaRecord(&chiave);
    if (tabella.isEmpty())
        return;
    const QString intestazione = Connessioni::intestazioneMotivi();
    // The boxes hold the record the edit started on: a key changed since would write them over
    // another record.
    if (m_chiaveVersione != ID)
        throw Rifiuto(intestazione, QStringLiteral("%1 in modifica non è più quello mostrato dalla finestra.")
                                        .arg(soggettoRecord()));
    const Parametri p{{QStringLiteral("ID"), chiaveRecord()}, {QStringLiteral("v"), m_versione}};
    if (scrivi && m_form.EseguiQuery(
                      QStringLiteral("UPDATE %1 SET Versione = Versione + 1 WHERE %2 = :ID AND Versione = :v%3")
                          .arg(tabella, chiave, ancheCondizioneRecord()),
                      p) == 1)
        return;
    const QVariant salvata = m_form.GetValore(letturaVersione(tabella, chiave), QStringLiteral("Versione"),
                                              {{QStringLiteral("ID"), chiaveRecord()}});
    if (!scrivi && salvata.isValid() && salvata.toLongLong() == m_versione)
        return;
    const bool presente = salvata.isValid();
    // A reservation removed meanwhile: its key is this window's alone, the save writes the row.
    if (!presente && m_riservata)
        return;
    if (!presente)
        throw Rifiuto(intestazione,
                      QStringLiteral("%1 è stato eliminato da un'altra postazione.").arg(soggettoRecord()));
    throw Rifiuto(
        intestazione,
        QStringLiteral("%1 è stato modificato da un'altra postazione: chiudere e riaprire per vedere le "
                       "modifiche.")
            .arg(soggettoRecord()));
}

namespace {
// Runs a reload with the errors its procedures trap collected; the errors, empty when none.
// `serverAssente`: whether one of them shows the server gone.
QString prova(const std::function<void()>& ricarica, bool* serverAssente = nullptr) {
    ErroreTrappola::Raccolta raccolta;
    try {
        ricarica();
    } catch (const std::exception& e) {
        raccolta.aggiungi(e);
    } catch (...) {
        raccolta.aggiungi(QStringLiteral("Unspecified error"));
    }
    if (serverAssente)
        *serverAssente = raccolta.serverAssente();
    return raccolta.errori();
}
} // namespace

// How long an abandon waits for the server to show it answers before its steps on the server (ms):
// a moment, far above a healthy network's answer even on a loaded machine, so a network gone silent
// never holds the window.
constexpr int AttesaProvaAbbandono = 300;
// How often a window reading its record again by itself looks for the answer to its probe (ms).
constexpr int IntervalloProva = 100;
// How often it asks again whether the server answers (ms).
constexpr int IntervalloSonda = 3000;

namespace {
// What the server said to the window within a moment: it answered; it does not answer (it refused
// the connection, or it cannot be reached: known already); or no answer has come yet (a server
// slow to answer, a network gone silent), which is never to be told as a server that does not
// answer.
enum class Subito { Risponde, NonRisponde, NonAncora };

// Whether the server answers the window within a moment, never holding it longer: a probe on the
// window's own connection (Connessioni::provaRisposta), or, when that is to be opened afresh, a check
// in the background (Connessioni::Sonda), waited for the rest of the moment.
Subito rispondeSubito(const ParametriConnessione& p) {
    QElapsedTimer attesa;
    attesa.start();
    switch (Connessioni::provaRisposta(p, AttesaProvaAbbandono)) {
    case Connessioni::Risposta::Data:
        return Subito::Risponde;
    case Connessioni::Risposta::Attesa:
        return Subito::NonAncora;
    case Connessioni::Risposta::DaRiaprire:
        break;
    }
    // The same moment in all: an opening would wait for a server out of reach.
    const Connessioni::Sonda sonda(p);
    if (!sonda.attendi(int(std::max<qint64>(0, AttesaProvaAbbandono - attesa.elapsed()))))
        return Subito::NonAncora;
    return sonda.risponde() ? Subito::Risponde : Subito::NonRisponde;
}
} // namespace

std::function<void()> FinestraRecord::riletturaIntera(std::function<void()> rilettura,
                                                      std::function<void()> comeEra) {
    return [this, rilettura = std::move(rilettura), comeEra = std::move(comeEra)] {
        const std::function<void()> prima = comeEra ? comeEra : fotografia();
        bool serverAssente = false;
        const QString errori = prova(rilettura, &serverAssente);
        if (errori.isEmpty())
            return;
        prima();
        if (serverAssente)
            throw ServerIrraggiungibile(QStringLiteral("Il server PostgreSQL non risponde:"), errori);
        throw ErroreApplicazione(0, errori);
    };
}

bool FinestraRecord::rileggiDopoConferma(const std::function<void()>& rilettura, const QString& fatto,
                                         Rilettura cosa) {
    // A re-read cut off halfway (its rows, or a grid, not read) leaves on screen what the window
    // showed of what it just stored, as it was, never half of it.
    const std::function<void()> salvato = fotografia();
    bool serverAssente = false;
    const QString errori = prova(rilettura, &serverAssente);
    if (errori.isEmpty())
        return true;
    salvato();
    // What was committed stands; a server gone since is told in plain words, with what the window
    // does next.
    const bool record = cosa == Rilettura::Record;
    const ParametriConnessione& p = m_form.parametri();
    const QString perche =
        serverAssente
            ? QStringLiteral("il server PostgreSQL %1:%2 non risponde. La finestra %3 da sola quando il server "
                             "risponde di nuovo.")
                  .arg(p.hostPostgreSQL())
                  .arg(p.portaPostgreSQL())
                  .arg(record ? QStringLiteral("lo rilegge") : QStringLiteral("si aggiorna"))
            : errori;
    const QString testo =
        QStringLiteral("%1; non è stato possibile %2: %3")
            .arg(fatto, record ? QStringLiteral("rileggerlo") : QStringLiteral("aggiornare la finestra"), perche);
    const QString intestazione =
        serverAssente ? QStringLiteral("Il server PostgreSQL non risponde:") : ErroreTrappola::intestazione();
    Messaggi::mostra({Messaggi::Tipo::Box, TitoloMessaggi.isEmpty() ? nome() : TitoloMessaggi, testo, intestazione});
    // Told once: the rest of the user's action goes no further on the server, and says nothing more.
    if (serverAssente)
        Connessioni::Azione::detta(ServerIrraggiungibile(intestazione, testo));
    rileggiQuandoPossibile(rilettura);
    return false;
}

void FinestraRecord::rileggiQuandoPossibile(const std::function<void()>& rilettura) {
    // Each attempt whole or not at all: one cut off halfway leaves what the window showed before it.
    m_ricarica = riletturaIntera(rilettura);
    if (!m_rilettura) {
        m_rilettura = new QTimer(this);
        connect(m_rilettura, &QTimer::timeout, this, [this] {
            if (inModifica() || !m_ricarica) {
                m_rilettura->stop();
                m_sonda.reset();
                return;
            }
            // The window's own connection first: the re-read runs on it only once it has just
            // answered, so a network gone silent never holds the window for its bound.
            switch (Connessioni::provaRisposta(m_form.parametri(), 0)) {
            case Connessioni::Risposta::Attesa:
                m_rilettura->setInterval(IntervalloProva);
                return;
            case Connessioni::Risposta::Data:
                m_sonda.reset();
                break;
            case Connessioni::Risposta::DaRiaprire:
                // Opened afresh by the re-read, once a check in the background finds the server
                // answering: an opening never holds the window either.
                m_rilettura->setInterval(IntervalloSonda);
                if (m_sonda && !m_sonda->conclusa())
                    return;
                if (!m_sonda || !m_sonda->risponde()) {
                    m_sonda = std::make_unique<Connessioni::Sonda>(m_form.parametri());
                    if (!m_sonda->conclusa())
                        return;
                }
                m_sonda.reset();
                break;
            }
            m_rilettura->setInterval(IntervalloSonda);
            if (prova(m_ricarica).isEmpty())
                m_rilettura->stop();
        });
    }
    m_sonda.reset();
    m_rilettura->setInterval(IntervalloSonda);
    m_rilettura->start();
}

void FinestraRecord::rileggiDopoAbbandono(const std::function<void()>& rilettura) {
    const std::function<void()> prima = std::exchange(m_primaDellaModifica, {});
    // A server that does not answer within a moment (a network gone silent, a connection to open
    // again, a server slow to answer) would hold the window for its whole bound, or its slowness:
    // the window shows what it showed before the edit and reads the record again by itself once the
    // server answers. The abandon found it so already (and told it, when the server is out of
    // reach): not asked again.
    const bool detta = Connessioni::Azione::giaDetta(ServerIrraggiungibile(QString(), QString()));
    if (std::exchange(m_abbandonoSenzaRisposta, false) || detta ||
        rispondeSubito(m_form.parametri()) != Subito::Risponde) {
        if (prima)
            prima();
        rileggiQuandoPossibile(rilettura);
        return;
    }
    // Nothing of a reload cut off halfway stays on screen: the window as it was before the edit (or,
    // without that, as it was before the reload).
    try {
        riletturaIntera(rilettura, prima)();
    } catch (const ServerIrraggiungibile&) {
        // The abandon needed nothing of the server: its absence is told by the next action that needs it.
        rileggiQuandoPossibile(rilettura);
    } catch (const ErroreApplicazione& e) {
        Messaggi::mostra(
            {Messaggi::Tipo::Box, TitoloMessaggi.isEmpty() ? nome() : TitoloMessaggi,
             QStringLiteral("La modifica è stata abbandonata; non è stato possibile rileggere i dati: %1")
                 .arg(e.testo()),
             ErroreTrappola::intestazione()});
    }
}

void FinestraRecord::rileggiDopoEliminazione(bool eliminato, const std::function<void()>& ricarica) {
    const auto rilettura = [this, ricarica] {
        ricarica();
        EVENTITreeView();
    };
    if (!eliminato)
        rilettura();
    else
        rileggiDopoConferma(rilettura, soggettoRecord() + QStringLiteral(" è stato eliminato"),
                            Rilettura::Finestra);
}

void FinestraRecord::impostaAggiornamentoLista(std::function<void()> f) {
    g_aggiornaLista = std::move(f);
}

void FinestraRecord::EVENTITreeView() {
    if (g_aggiornaLista)
        g_aggiornaLista();
}

bool FinestraRecord::verificaMotivi(const QString& motivi) {
    if (motivi.isEmpty())
        return true;
    Messaggi::mostra({Messaggi::Tipo::Box, TitoloMessaggi, motivi, Connessioni::intestazioneMotivi()});
    return false;
}

void FinestraRecord::ricarica() {
    m_form.MoveRecord(CampoChiave, this, QStringLiteral("reload"), QueryLista);
}

void FinestraRecord::eliminaRigaRiservata() {
    if (const Istruzione rimozione = FinestraRecord::istruzioneRigaRiservata(); !rimozione.sql.isEmpty())
        m_form.EseguiQuery(rimozione.sql, rimozione.valori);
}

FinestraRecord::Istruzione FinestraRecord::istruzioneRigaRiservata() const {
    if (chiaveNumerica() && !QueryRigaRiservata.isEmpty() && ID.isValid() && !ID.isNull())
        return {QueryRigaRiservata, parametriID()};
    return {};
}

void FinestraRecord::rimuoviRiservataInSfondo() {
    const Istruzione rimozione = istruzioneRigaRiservata();
    scartaModificheRighe();
    m_abbandonoSenzaRisposta = true;
    if (rimozione.sql.isEmpty())
        return;
    // Tried until the network's bound: a server that answers by then, however slowly, removes it.
    const ParametriConnessione& p = m_form.parametri();
    RimozioniInSospeso::aggiungi({std::make_unique<Connessioni::IstruzioneInSfondo>(
                                      p, rimozione.sql, rimozione.valori, Connessioni::AttesaRete),
                                  TitoloMessaggi.isEmpty() ? nome() : TitoloMessaggi,
                                  QStringLiteral("%1:%2").arg(p.hostPostgreSQL()).arg(p.portaPostgreSQL())});
}

void FinestraRecord::NUOVO() {
    ErroreTrappola::esegui(nome(), QStringLiteral("NUOVO"), [this] {
        // What the window shows before "Nuovo" is what an abandon of the new record puts back.
        const auto fine = qScopeGuard([this] { m_primaDelNuovo = {}; });
        if (!inModifica() && !m_primaDelNuovo)
            m_primaDelNuovo = fotografia();
        if (!isVisible())
            show();
        const auto preparazione = [this] {
            scartaModificheRighe();
            // The marker before edit mode starts: the edit is of a new record, not of the one shown.
            if (!chiaveNumerica())
                ID = NuovoCodice();
            QN7Form::ButtonModifica(this);
            QN7Form::AbilitaControlli(this, true);
            QN7Form::SvuotaCampi(this);
            if (!chiaveNumerica() && casellaChiave)
                casellaChiave->setEnabled(true);
            preparaNuovo();
        };
        // The key first: if it cannot be reserved the window stays in browse mode on its record.
        if (chiaveNumerica())
            nuovoRiservato(QueryChiavi, CampoChiave, preparazione);
        else
            preparazione();
    });
}

void FinestraRecord::nuovoRiservato(const QString& queryChiavi, const QString& campoChiave,
                                    const std::function<void()>& preparazione) {
    // What the window shows before "Nuovo" is what an abandon of the new record puts back.
    const bool fotografata = !inModifica() && !m_primaDelNuovo;
    if (fotografata)
        m_primaDelNuovo = fotografia();
    const auto fine = qScopeGuard([this, fotografata] {
        if (fotografata)
            m_primaDelNuovo = {};
    });
    const ParametriConnessione& p = m_form.parametri();
    try {
        m_form.IDxNuovo(this, queryChiavi, campoChiave);
    } catch (const EsitoIgnoto&) {
        // The reservation's commit lost its answer: the window stays as it was, and nothing but the
        // key-only row may have been stored.
        throw EsitoIgnoto(
            QStringLiteral("Esito dell'operazione sconosciuto:"),
            QStringLiteral(
                "Il collegamento con il server PostgreSQL %1:%2 si è interrotto mentre la finestra "
                "riservava la chiave del nuovo inserimento, dopo l'invio della conferma e prima della "
                "risposta: non è possibile sapere se la chiave è stata riservata. Del nuovo inserimento "
                "non è stato salvato nulla e la finestra non è in modifica: \"Nuovo\" si può ripetere "
                "quando il server risponde di nuovo.\r\n\r\nSe la chiave è stata riservata, la sua riga, "
                "vuota, resta nel database: %3")
                .arg(p.hostPostgreSQL())
                .arg(p.portaPostgreSQL())
                .arg(rigaRiservataRimossaDaSola()));
    }
    const QVariant chiave = ID;
    std::exception_ptr interruzione;
    {
        // The server going away in any step of the set-up stops it there, told once below.
        Connessioni::Salvataggio preparazioneInCorso(m_form.parametri());
        try {
            preparazione();
        } catch (const std::exception& e) {
            if (!Connessioni::Salvataggio::trattieni(e))
                throw;
        }
        interruzione = preparazioneInCorso.interruzione();
    }
    if (!interruzione)
        return;
    // Nothing of the new record but its reserved row is in the database: that goes too, if the server
    // can still be reached, and the window leaves the edit it could not prepare.
    bool rimossa = false;
    try {
        scartaModificheRighe();
        eliminaRigaRiservata();
        rimossa = true;
    } catch (const std::exception&) {
    }
    statoIniziale();
    const QString riservazione =
        rimossa ? QStringLiteral("La chiave riservata è stata liberata: nel database non resta nulla del nuovo "
                                 "inserimento.")
                : QStringLiteral("Non è stato possibile liberare la chiave riservata: la sua riga, vuota, resta "
                                 "nel database finché la pulizia automatica non la elimina, al prossimo avvio del "
                                 "programma su questa postazione.");
    throw ServerIrraggiungibile(
        QStringLiteral("Il server PostgreSQL non risponde:"),
        QStringLiteral("Il collegamento con il server PostgreSQL %1:%2 si è interrotto mentre la finestra "
                       "preparava il nuovo inserimento, dopo averne riservato la chiave %3 nel database. %4"
                       "\r\n\r\nLa finestra non è in modifica: \"Nuovo\" si può ripetere quando il server "
                       "risponde di nuovo.")
            .arg(p.hostPostgreSQL())
            .arg(p.portaPostgreSQL())
            .arg(chiave.toString(), riservazione));
}

void FinestraRecord::ELIMINA() {
    ErroreTrappola::esegui(nome(), QStringLiteral("ELIMINA"), [this] {
        auto controllo = [this] {
            bool ok = false;
            ErroreTrappola::esegui(nome(), QStringLiteral("CheckBeforeDELETE"),
                                   [&] { ok = CheckBeforeDELETE(); });
            return ok;
        };
        auto domanda = [this] {
            return m_form.MSGYesNO(QStringLiteral("Confermi la cancellazione?"), TitoloMessaggi) ==
                   Messaggi::OK;
        };
        const bool procedi =
            controlloPrimaDellaDomanda ? (controllo() && domanda()) : (domanda() && controllo());
        if (procedi)
            eliminaRecord();
        rileggiDopoEliminazione(procedi, [this] { ricarica(); });
    });
}

void FinestraRecord::eliminaRecord() {
    // A transaction of its own, as every delete: the server going away before the commit
    // leaves the record in place; only a commit left without answer has an outcome unknown.
    Transazione t(m_form.parametri());
    m_form.EseguiQuery(QueryElimina, parametriID());
    t.conferma();
}

void FinestraRecord::ActiveBar21_ToolClick(Strumento* Tool) {
    ErroreTrappola::esegui(nome(), QStringLiteral("ActiveBar21_ToolClick"),
                           [this, Tool] { strumentoRecord(Tool->Name()); });
}

bool FinestraRecord::strumentoRecord(const QString& n) {
    if (n == QLatin1String("Nuovo"))
        NUOVO();
    else if (n == QLatin1String("Modifica"))
        Modifica();
    else if (n == QLatin1String("Elimina"))
        ELIMINA();
    else if (n == QLatin1String("Salva"))
        salvaDallaBarra();
    else if (n == QLatin1String("Annulla"))
        Annulla();
    else if (n == QLatin1String("Precedente"))
        Naviga(QStringLiteral("precedente"));
    else if (n == QLatin1String("Successivo"))
        Naviga(QStringLiteral("successivo"));
    else
        return false;
    return true;
}

void FinestraRecord::Modifica() {
    QN7Form::ButtonModifica(this);
    QN7Form::AbilitaControlli(this, true);
}

bool FinestraRecord::serverRaggiungibile() {
    return ErroreTrappola::esegui(trappola(), QStringLiteral("SalvaDati"), [this] {
        const ParametriConnessione& p = m_form.parametri();
        // A network gone silent while the window waited: its verdict on the connection is near, and
        // the save's own statements would wait a fresh bound.
        Connessioni::attendiEsitoSonde(p);
        // A connection the network ended: nothing of the save would reach the server on it. It is
        // opened afresh when the network reaches the server again within a moment; otherwise the save
        // is refused at once, saying what was found.
        if (Connessioni::finitaDallaRete(p)) {
            Connessioni::chiudi(p);
            if (!Connessioni::raggiungibileDopoCaduta(p))
                throw ServerIrraggiungibile(
                    Connessioni::intestazioneMotivi(),
                    QStringLiteral("Il collegamento con il server PostgreSQL %1:%2 risultava interrotto quando è "
                                   "stato premuto \"Salva\", e il server non risponde: nessun dato del "
                                   "salvataggio è arrivato al server.\r\n\r\nNulla è stato salvato: i dati restano "
                                   "nella finestra e il salvataggio si può ripetere quando il server risponde di "
                                   "nuovo.")
                        .arg(p.hostPostgreSQL())
                        .arg(p.portaPostgreSQL()));
        }
        try {
            Connessioni::apri(p);
        } catch (const std::exception& e) {
            Connessioni::controllaSalvataggio(p, e);
            throw;
        }
    });
}

void FinestraRecord::Salva() {
    if (!convalida())
        return;
    // One transaction: on failure nothing is stored and the window stays in edit mode with
    // what was typed (RSxSalvare puts the controls back); the error is shown.
    const bool salvato = ErroreTrappola::esegui(nome(), QStringLiteral("SalvaDati"), [this] {
        const Parametri p = parametriID();
        m_form.RSxSalvare(this, QuerySalva, p, QuerySalva2, QuerySalva2.isEmpty() ? Parametri() : p);
    });
    if (!salvato)
        return;
    QN7Form::ButtonDefault(this);
    QN7Form::AbilitaControlli(this, false);
    if (casellaChiave)
        casellaChiave->setEnabled(false);
    if (rileggiDopoConferma([this] { ricarica(); }, QStringLiteral("Record salvato")))
        EVENTITreeView();
}

void FinestraRecord::salvaDallaBarra() {
    // A save whose commit lost its answer, first: the server tells whether it was recorded, and a
    // server out of reach is told as that outcome still unknown.
    bool giaRegistrato = false;
    if (!verificaSalvataggioPrecedente(giaRegistrato))
        return;
    // Every window's save reads the company in its own steps: a server out of reach is told once,
    // before any of them.
    if (!serverRaggiungibile())
        return;
    eseguiSalvataggio(giaRegistrato);
}

void FinestraRecord::eseguiSalvataggio(bool giaRegistrato, bool chiusura) {
    const ActiveBar::Stato prima = ActiveBar21->stato();
    // The save found recorded, and the record written by another workstation after it.
    const bool scrittoDopo = giaRegistrato && m_senzaRisposta && m_senzaRisposta->scrittoDopo;
    std::exception_ptr interruzione;
    {
        // The server cutting the save off in any of its steps, up to the commit, stops it there
        // and is told once, below; none of the steps' own traps reports it.
        Connessioni::Salvataggio salvataggio(m_form.parametri());
        // Recorded already: the window's own Salva runs its steps back to browse mode, writing nothing.
        m_giaRegistrato = giaRegistrato;
        const auto fine = qScopeGuard([this] { m_giaRegistrato = false; });
        try {
            Salva();
        } catch (const std::exception& e) {
            // Past the save's own traps: the caller's trap reports it.
            if (!Connessioni::Salvataggio::trattieni(e)) {
                if (inModifica())
                    ActiveBar21->ripristina(prima);
                throw;
            }
        } catch (...) {
            if (inModifica())
                ActiveBar21->ripristina(prima);
            throw;
        }
        interruzione = salvataggio.interruzione();
    }
    if (inModifica()) {
        ActiveBar21->ripristina(prima);
    } else {
        m_primaDellaModifica = {};
        strumentiDopoSalvataggio();
    }
    if (giaRegistrato && !inModifica())
        Messaggi::mostra(
            {Messaggi::Tipo::Box, TitoloMessaggi.isEmpty() ? nome() : TitoloMessaggi,
             QStringLiteral("%1 era già stato salvato: il salvataggio di cui non si conosceva l'esito "
                            "è stato registrato.%2%3")
                 .arg(soggettoRecord(),
                      scrittoDopo
                          ? QStringLiteral(
                                " Dopo quel salvataggio %1 è stato modificato da un'altra postazione, "
                                "oppure eliminato e creato di nuovo: i dati della finestra non "
                                "sono stati scritti sopra quelli salvati dall'altra postazione.")
                                .arg(minuscolo(soggettoRecord()))
                          : QString(),
                      chiusura ? QString() : QStringLiteral(" La finestra mostra ora i dati salvati.")),
             QStringLiteral("Salvataggio registrato:")});
    if (interruzione)
        ErroreTrappola::esegui(trappola(), QStringLiteral("SalvaDati"),
                               [&] { std::rethrow_exception(interruzione); });
}

void FinestraRecord::Annulla() {
    if (m_form.MSGYesNO(QStringLiteral("Si desidera annullare l'operazione?"), titoloDomande()) !=
        Messaggi::OK)
        return;
    if (abbandona() == FineAbbandono::Salvata)
        return;
    QN7Form::ButtonDefault(this);
    QN7Form::AbilitaControlli(this, false);
    if (casellaChiave)
        casellaChiave->setEnabled(false);
    rileggiDopoAbbandono([this] { ricarica(); });
}

FinestraRecord::FineAbbandono FinestraRecord::abbandona(bool chiusura) {
    const bool nuovo = m_riservata && m_chiaveVersione == ID;
    m_abbandonoSenzaRisposta = false;
    // Before any step on the server: whether it answers within a moment. A network gone silent, or a
    // server slow to answer, holds no step; what needs the server is left to the re-read and to the
    // background, or told as it is.
    // A new record whose reserved row cannot be removed, the server refusing connections (`causa`):
    // the edit is abandoned all the same, so the window and the program can close; the empty
    // reserved row stays behind for the housekeeping, which removes a stopped process's. Told once.
    const auto abbandonaRiservataSenzaServer = [this](const QString& causa) {
        scartaModificheRighe();
        const QString intestazione = QStringLiteral("Il server PostgreSQL non risponde:");
        const QString testo =
            causa + QStringLiteral("\r\n\r\nLa registrazione nuova è stata abbandonata senza salvare nulla. "
                                   "La riga vuota che le era stata riservata resta nel database: %1")
                        .arg(rigaRiservataRimossaDaSola());
        Messaggi::mostra(
            {Messaggi::Tipo::Box, TitoloMessaggi.isEmpty() ? nome() : TitoloMessaggi, testo, intestazione});
        // Told once: the rest of the user's action (the reload after "Annulla") says nothing more.
        Connessioni::Azione::detta(ServerIrraggiungibile(intestazione, testo));
    };
    const Subito risposta = m_senzaRisposta || nuovo ? rispondeSubito(m_form.parametri()) : Subito::Risponde;
    if (risposta != Subito::Risponde) {
        m_abbandonoSenzaRisposta = true;
        if (m_senzaRisposta) {
            abbandonaSenzaEsito(chiusura, risposta == Subito::NonRisponde ? SenzaEsito::ServerAssente
                                                                          : SenzaEsito::NonAncora);
            return FineAbbandono::Abbandonata;
        }
        // No answer yet is no refusal: the row goes once the server answers, and nothing is said
        // unless it has not within the network's bound.
        if (risposta == Subito::NonAncora) {
            rimuoviRiservataInSfondo();
            return FineAbbandono::Abbandonata;
        }
        abbandonaRiservataSenzaServer(
            QStringLiteral("Il server PostgreSQL %1:%2 non ha risposto mentre la registrazione nuova veniva "
                           "abbandonata.")
                .arg(m_form.parametri().hostPostgreSQL())
                .arg(m_form.parametri().portaPostgreSQL()));
        return FineAbbandono::Abbandonata;
    }
    // The edit's last save lost its commit's answer: what the abandon does, and says, depends on
    // whether that save was recorded.
    QString nonRegistrato;
    QString intestazioneEsito = QStringLiteral("Salvataggio non registrato:");
    if (m_senzaRisposta) {
        Dialetto::EsitoTransazione esito = Dialetto::EsitoTransazione::Ignoto;
        bool rigaAssente = false;
        try {
            esito = esitoSalvataggioPrecedente(&rigaAssente);
        } catch (const std::exception& e) {
            if (Connessioni::causaInterruzione(m_form.parametri(), e, QString()).isEmpty())
                throw;
            abbandonaSenzaEsito(chiusura, SenzaEsito::ServerAssente);
            return FineAbbandono::Abbandonata;
        }
        switch (esito) {
        case Dialetto::EsitoTransazione::Confermata:
            eseguiSalvataggio(true, chiusura);
            return FineAbbandono::Salvata;
        case Dialetto::EsitoTransazione::InCorso:
            // A window being closed is never held for it: the server may take long to end a
            // transaction whose workstation went silent.
            if (chiusura) {
                abbandonaSenzaEsito(chiusura, SenzaEsito::InCorso);
                return FineAbbandono::Abbandonata;
            }
            throw Rifiuto(
                QStringLiteral("Esito dell'operazione sconosciuto:"),
                QStringLiteral(
                    "Il server non ha ancora concluso il salvataggio precedente: non è ancora possibile "
                    "sapere se è stato registrato. La finestra resta in modifica; %1 tra qualche istante.")
                    .arg(chiusura ? QStringLiteral("chiuderla di nuovo")
                                  : QStringLiteral("premere di nuovo \"Annulla\"")));
        case Dialetto::EsitoTransazione::Annullata:
            // The save's number committed and the record's row is gone: deleted by another
            // workstation after a save that was recorded, when the record had a row before it; a new
            // code had none, and a save that never landed looks the same.
            if (rigaAssente) {
                const bool rigaPrima = m_senzaRisposta->versioneIniziale >= 0;
                m_senzaRisposta.reset();
                intestazioneEsito = rigaPrima ? QStringLiteral("Salvataggio registrato:")
                                              : QStringLiteral("Esito dell'operazione sconosciuto:");
                nonRegistrato =
                    rigaPrima
                        ? QStringLiteral("%1 è stato eliminato da un'altra postazione. Il salvataggio di "
                                         "cui non si conosceva l'esito era stato registrato e "
                                         "l'eliminazione è venuta dopo: la modifica è stata abbandonata.")
                              .arg(soggettoRecord())
                        : QStringLiteral("%1 non è nel database: è stato eliminato da un'altra postazione "
                                         "dopo il salvataggio di cui non si conosceva l'esito, oppure "
                                         "quel salvataggio non è stato registrato. La registrazione "
                                         "nuova è stata abbandonata.")
                              .arg(soggettoRecord());
                break;
            }
            m_senzaRisposta.reset();
            nonRegistrato =
                nuovo ? QStringLiteral(
                            "Il salvataggio di cui non si conosceva l'esito non è stato registrato: la "
                            "registrazione nuova è stata abbandonata senza salvare nulla.")
                      : QStringLiteral(
                            "Il salvataggio di cui non si conosceva l'esito non è stato registrato: la "
                            "modifica è stata abbandonata e %1 resta com'era prima della modifica.")
                            .arg(minuscolo(soggettoRecord()));
            break;
        default:
            // No longer known to the server.
            abbandonaSenzaEsito(chiusura, SenzaEsito::Dimenticato);
            return FineAbbandono::Abbandonata;
        }
    }
    // The database first: a refusal there (a full disk) leaves the window as it was, its rows
    // included, and the abandon can be repeated. Only a key this window reserved has a row to
    // remove: the abandon of an edit of a stored record needs nothing of the server.
    // What became of the earlier save, once the abandon can no longer be refused.
    const auto diciEsito = [&] {
        if (!nonRegistrato.isEmpty())
            Messaggi::mostra({Messaggi::Tipo::Box, TitoloMessaggi.isEmpty() ? nome() : TitoloMessaggi,
                              nonRegistrato, intestazioneEsito});
    };
    if (nuovo) {
        try {
            eliminaRigaRiservata();
        } catch (const std::exception& e) {
            // The connection dropped during the removal, which may or may not have run: it is run
            // again in the background, where running it twice does no harm. The earlier save's
            // outcome, known already, is told all the same: the removal says nothing of it.
            if (Connessioni::causaInterruzione(m_form.parametri(), e, QString()).isEmpty())
                throw;
            rimuoviRiservataInSfondo();
            diciEsito();
            return FineAbbandono::Abbandonata;
        }
    }
    try {
        scartaModificheRighe();
    } catch (const std::exception& e) {
        Connessioni::controllaAbbandono(m_form.parametri(), e);
        throw;
    }
    diciEsito();
    return FineAbbandono::Abbandonata;
}

void FinestraRecord::abbandonaSenzaEsito(bool chiusura, SenzaEsito motivo) {
    const bool serverAssente = motivo == SenzaEsito::ServerAssente;
    // A server that has not answered within the moment leaves the outcome to be found out later, as
    // one out of reach does; but only one that does not answer is said so.
    const bool nonAncora = motivo == SenzaEsito::NonAncora;
    const bool nuovo = m_riservata && m_chiaveVersione == ID;
    scartaModificheRighe();
    const ParametriConnessione& p = m_form.parametri();
    const QString server = QStringLiteral("%1:%2").arg(p.hostPostgreSQL()).arg(p.portaPostgreSQL());
    const QString soggetto = minuscolo(soggettoRecord());
    const QString perche =
        serverAssente
            ? QStringLiteral("Il server PostgreSQL %1 non risponde: non è possibile sapere se l'ultimo "
                             "salvataggio, rimasto senza risposta, è stato registrato.")
                  .arg(server)
        : nonAncora ? QStringLiteral(
                          "Il server PostgreSQL %1 non ha ancora risposto: per ora non è possibile sapere se "
                          "l'ultimo salvataggio, rimasto senza risposta, è stato registrato.")
                          .arg(server)
        : motivo == SenzaEsito::InCorso
            ? QStringLiteral("Il server PostgreSQL %1 non ha ancora concluso l'ultimo salvataggio, rimasto "
                             "senza risposta: non è ancora possibile sapere se sarà registrato.")
                  .arg(server)
            : QStringLiteral("Il server PostgreSQL %1 non sa più dire se l'ultimo salvataggio, rimasto "
                             "senza risposta, è stato registrato.")
                  .arg(server);
    // What to do, once the server answers.
    const auto poi = [motivo](const QString& cosa) {
        if (motivo == SenzaEsito::ServerAssente)
            return QStringLiteral("Quando il server risponde di nuovo, ") + cosa;
        if (motivo == SenzaEsito::NonAncora)
            return QStringLiteral("Quando il server risponde, ") + cosa;
        if (motivo == SenzaEsito::InCorso)
            return QStringLiteral("Tra qualche istante, ") + cosa;
        return cosa.left(1).toUpper() + cosa.mid(1);
    };
    // Another workstation may have changed or deleted the record after that save: what the user is
    // sent to look at proves the save recorded when it shows the changes, and never proves it not.
    QString dopo;
    if (nuovo || nuovoCodice()) {
        // The window goes back to what it showed before "Nuovo" and never reads the new record. A
        // reserved key is this window's alone: a row under it is the save's, and its empty row stays
        // only when the save never landed. A new code may be another workstation's row.
        const QString cerca =
            nuovo
                ? QStringLiteral("cercarla nell'elenco prima di inserirla di nuovo: se vi compare, è stata "
                                 "salvata; altrimenti è stata eliminata da un'altra postazione dopo essere "
                                 "stata salvata, oppure non è stato salvato nulla e la riga vuota che le era "
                                 "stata riservata resta nel database: %1")
                      .arg(rigaRiservataRimossaDaSola())
                : QStringLiteral(
                      "cercarla nell'elenco prima di inserirla di nuovo: se vi compare con i dati "
                      "inseriti, è stata salvata; altrimenti non è stato salvato nulla, oppure dopo "
                      "il salvataggio un'altra postazione l'ha modificata o eliminata.");
        dopo =
            QStringLiteral("La finestra non la mostra più, ma la registrazione nuova potrebbe essere stata "
                           "salvata. ") +
            poi(cerca);
    } else if (chiusura)
        dopo =
            QStringLiteral("La finestra viene chiusa. ") +
            poi(QStringLiteral("riaprire %1 prima di ripetere le modifiche: se le mostra, il salvataggio è "
                               "stato registrato; altrimenti non è stato registrato, oppure dopo quel "
                               "salvataggio %1 è stato modificato o eliminato da un'altra postazione.")
                    .arg(soggetto));
    else if (serverAssente || nonAncora)
        // The re-read of a record deleted meanwhile shows the list's first record instead.
        dopo =
            QStringLiteral(
                "La modifica è stata abbandonata: la finestra mostra di nuovo %1 com'era prima della "
                "modifica e lo rilegge da sola quando il server risponde%2: se allora mostra le modifiche, "
                "il salvataggio è stato registrato; altrimenti non è stato registrato, oppure dopo quel "
                "salvataggio %1 è stato modificato o eliminato da un'altra postazione.")
                .arg(soggetto, nonAncora ? QString() : QStringLiteral(" di nuovo"));
    else
        dopo =
            QStringLiteral("La modifica è stata abbandonata: la finestra mostra %1 come è registrato, a meno "
                           "che un'altra postazione non lo abbia eliminato.")
                .arg(soggetto);
    const QString intestazione = QStringLiteral("Esito dell'operazione sconosciuto:");
    const QString testo = perche + QStringLiteral("\r\n\r\n") + dopo;
    Messaggi::mostra(
        {Messaggi::Tipo::Box, TitoloMessaggi.isEmpty() ? nome() : TitoloMessaggi, testo, intestazione});
    // Told once: the rest of the user's action (the reload after "Annulla") says nothing more.
    if (serverAssente)
        Connessioni::Azione::detta(EsitoIgnoto(intestazione, testo));
}

void FinestraRecord::Naviga(const QString& direzione) {
    m_form.MoveRecord(CampoChiave, this, direzione, QueryLista);
}

void FinestraRecord::statoIniziale() {
    QN7Form::ButtonDefault(this);
    QN7Form::AbilitaControlli(this, false);
    // Every box empty, the descriptions that follow codes too: no look-up runs, so closing a window
    // needs nothing from the server.
    QN7Form::SvuotaCampi(this, true);
    if (casellaChiave)
        casellaChiave->setEnabled(false);
    ID = QVariant();
    m_chiaveLetta = QVariant();
    m_versioneLetta.reset();
    // A closed window reads nothing again, and keeps nothing of an edit.
    m_primaDellaModifica = {};
    m_abbandonoSenzaRisposta = false;
    m_ricarica = {};
    m_sonda.reset();
    if (m_rilettura)
        m_rilettura->stop();
}

void FinestraRecord::setVisible(bool visibile) {
    if (visibile && !m_collocata && isWindow()) {
        m_collocata = true;
        PosizioneFinestra::colloca(this, nome());
    }
    QWidget::setVisible(visibile);
}

void FinestraRecord::hideEvent(QHideEvent* e) {
    if (m_collocata && isWindow() && !e->spontaneous())
        PosizioneFinestra::ricorda(this, nome());
    QWidget::hideEvent(e);
}

void FinestraRecord::closeEvent(QCloseEvent* e) {
    if (inModifica()) {
        {
            // The edit is being abandoned: neither a box nor the grid's cell being typed reads its
            // text while the question is open, and a Cancel finds them as they were.
            UscitaCasella::Abbandono abbandono(this);
            if (m_form.MSGYesNO(QStringLiteral("Si desidera abbandonare la registrazione?"),
                                titoloChiusura()) != Messaggi::OK) {
                e->ignore();
                return;
            }
            // A cell still being edited goes unread with the record.
            for (FlexGrid* g : findChildren<FlexGrid*>())
                if (g->inModifica())
                    g->FinishEditing(true);
        }
        // An abandon the database refused (told by the trap) leaves the window open in edit mode as
        // it was, so closing can be repeated. The edit's last save found recorded: the window closes
        // once it shows it stored.
        FineAbbandono fine = FineAbbandono::Abbandonata;
        if (!ErroreTrappola::esegui(nome(), QStringLiteral("Form_Unload"), [&] { fine = abbandona(true); }) ||
            (fine == FineAbbandono::Salvata && inModifica())) {
            e->ignore();
            return;
        }
    }
    e->accept();
    statoIniziale();
}
