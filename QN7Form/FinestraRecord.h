#pragma once

#include "ActiveBar.h"
#include "Dialetto.h"
#include "ErroreTrappola.h"
#include "Recordset.h"

#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;
class QTimer;
class QN7Form;
class QVBoxLayout;

// Base of every record window: the window protocol that QN7Form, the main window and the
// import window call (ID, LOADxLettura, SalvaDati, NUOVO, ELIMINA, FormatGRID), the record
// toolbar ActiveBar21 with the tools 0 to 8, and the usual life cycle on top of QN7Form's
// record operations, so each window writes only its controls, queries and checks.
//
// The window's object name is its designer name ("AliquoteIVA"): title of the cancel and close
// questions and of the error box. Controls keep their designer names as object names; the
// library reaches the optional ones (the rows grid "Fg1", "Fg2", the number box "Text3", the
// date picker "Cal2") by name.
class FinestraRecord : public QWidget {
    Q_OBJECT

public:
    FinestraRecord(QN7Form& form, const QString& nomeFinestra, QWidget* parent = nullptr);

    // Key of the record shown, as a value (bound in every query); NuovoCodice while a new
    // record of a code-keyed window has no code yet.
    QVariant ID;
    static QString NuovoCodice() { return QStringLiteral("@#§"); }
    bool nuovoCodice() const { return ID.toString() == NuovoCodice(); }
    // The validation line refusing the marker typed as a code (a record stored under it could
    // never be opened again); empty for any other code.
    static QString motivoCodiceRiservato(const QString& codice) {
        return codice.trimmed() == NuovoCodice()
                   ? QStringLiteral("Il Codice identificativo non può essere %1\r\n").arg(NuovoCodice())
                   : QString();
    }

    ActiveBar* ActiveBar21;

    // Fills the controls from the current row of RS.
    virtual void LOADxLettura(RecordsetPtr RS) = 0;
    // LOADxLettura, remembering the record it shows and the version read with it (RS's column
    // "Versione", when its query reads one): the version an edit of what the window shows checks.
    // A load that reports an error, or reads no version, leaves it unknown. QN7Form's RSxModifica and
    // MoveRecord load every record through here.
    void caricaRecord(RecordsetPtr RS);
    // Writes the controls into rs1 (and rs2), adding the row when rs1 is empty, and stores them;
    // runs inside the save's transaction: throw to refuse, nothing is then stored.
    virtual void SalvaDati(RecordsetPtr rs1, RecordsetPtr rs2 = {}) = 0;
    // Starts a new record: edit mode, empty boxes, ID = NuovoCodice or a reserved number, then
    // preparaNuovo.
    virtual void NUOVO();
    // Asks, checks, deletes the record named by ID, reloads and refreshes the main list.
    virtual void ELIMINA();
    virtual void FormatGRID() {}

    // Edit mode: tool 1 "Modifica" disabled.
    bool inModifica() const;
    QString nome() const { return objectName(); }
    QN7Form& form() const { return m_form; }

    // Marks a control as one edit mode enables (QN7Form::AbilitaControlli).
    static void segnaCampoInput(QWidget* w, bool input = true);
    // A child by object name, without regard to case; nullptr when there is none.
    QWidget* controllo(const QString& nome) const;

    // The version check of the save: a save finds its record at the version its edit started
    // from, or is refused and stores nothing. QN7Form calls these as the record's state changes.
    // A key just reserved by "Nuovo": its row is at `versione` (the one the database gave it) and only
    // this window holds it.
    void segnaRiservata(const QVariant& chiave, qlonglong versione);
    // Edit mode starts on the record shown (ButtonModifica), from the record as stored: the edit's
    // own reads (leggiPerModifica), then the stored version, one read by key. When that is the one the
    // window's data was read at, the edit checks it; when the record moved since (or the window cannot
    // tell which version it shows), the window reads it again (ricarica) and says so once, and the
    // edit starts on what is stored, checking the version read with it. A record deleted meanwhile,
    // one no longer in the window's list, a re-read that failed, or one that keeps changing is
    // refused with a Rifiuto after the re-read: no edit starts. A record without a version, or a new
    // code not stored yet, is not checked.
    void iniziaModifica();
    // Back to browse mode: nothing to check. Leaving an edit, the window no longer knows which version
    // its data are until a load reads the record again.
    void fineModifica();
    // The version the data the window shows was read at (none when unknown); and a write of this
    // window to the record it shows outside an edit (the rows grid's Insert in browse mode) that took
    // it from that version to `versione`, its data shown as written: the window shows `versione` now.
    std::optional<qlonglong> versioneMostrata() const;
    void mostraVersione(qlonglong versione);
    // What the window shows as its edit starts, once iniziaModifica is done (QN7Form::ButtonModifica
    // calls it): its controls (QN7Form::fotografia) and what it adds (fotografiaPropria), kept for an
    // abandon to put back without the server. An edit "Nuovo" starts keeps what the window showed
    // before "Nuovo".
    void fotografaPrimaDellaModifica();
    // Inside the save's transaction, before SalvaDati: takes the next version of the record, or
    // throws a Rifiuto when another workstation deleted or changed it meanwhile, or when the
    // window's ID no longer names the record the edit started on. `scrivi` false only reads: the
    // same refusal before the save's checks, so a save another workstation's change refuses never
    // first tells what the save will do.
    void verificaVersione(bool scrivi = true);

    // A save whose COMMIT lost its answer (an EsitoIgnoto numbered `transazione`), called while the
    // window is as the save left it: at the next "Salva" the window asks the server whether that
    // transaction committed and wrote the record (its row last written by it, or its version no longer
    // the one the edit started from: written by another workstation since, edited or deleted and made
    // again, as no version is ever handed out twice). Recorded: the window
    // is put back as the save left it (`comeLoLasciava`) and shows the stored record in browse mode,
    // saying so (and that another workstation wrote it since, when it did), without writing again; recorded
    // and the record deleted by another workstation since: told so, nothing written, then or at any later
    // "Salva" (a new code, which cannot be told from one never stored, only when the user presses "Salva"
    // again); rolled back: the save runs as any other. Forgotten when the edit ends (fineModifica). A window
    // whose save checks no version has nothing to tell apart: its next save runs as any other. True when the
    // next "Salva" will ask.
    bool salvataggioSenzaRisposta(qlonglong transazione, std::function<void()> comeLoLasciava);
    // Inside the save's transaction, once everything is written (RSxSalvare): the version the save
    // leaves the record at, read back by key, which a later look at a save whose COMMIT lost its
    // answer compares with the stored one (PostgreSQL only, where that outcome can be unknown).
    void leggiVersioneSalvata();
    // For RSxSalvare: true while a "Salva" shows a save recorded already; the window is then as
    // that save left it, and nothing is to be written.
    bool salvataggioGiaRegistrato();

    // Who re-runs the main window's list after a save or delete (set by the main window).
    static void impostaAggiornamentoLista(std::function<void()> f);

    // What a re-read after a commit reads again: the record saved, or what the window shows.
    enum class Rilettura { Record, Finestra };
    // Every re-read that follows a commit (a save, a delete) runs through here: it is not part of
    // what was committed. When it fails (the server went away right after the commit) the user is
    // told once that the data stands and was not read back: "<fatto>; non è stato possibile
    // rileggerlo: <why>" (or "... aggiornare la finestra: ..."), never that nothing changed; the
    // window keeps showing what it showed after the commit (a re-read cut off halfway leaves none of
    // it on screen: its rows, headings and totals as saved) and runs the re-read by itself once it
    // can, every few seconds while it stays in browse mode. False when the re-read failed.
    bool rileggiDopoConferma(const std::function<void()>& rilettura, const QString& fatto,
                             Rilettura cosa = Rilettura::Record);

protected:
    // Per-window parameters, set by the window's constructor. The queries bind the key as :ID.
    QString TitoloMessaggi;             // title of the delete question, the validation list, refusals
    QString CampoChiave;                // key column, as MoveRecord looks it up in the list query
    QString QueryLista;                 // the window's ordered list: stepping and every reload
    QString QuerySalva;                 // the record to save (no row for a new code)
    QString QuerySalva2;                // optional second recordset of the save
    QString QueryElimina;               // deletes the record
    QLineEdit* casellaChiave = nullptr; // code-keyed windows: the code box, enabled only for a new code
    // Numeric keys: the key listing for IDxNuovo ("SELECT IDxx FROM table") and the statement
    // that removes a reserved row abandoned before its first save ("... WHERE key = :ID AND
    // <name column> IS NULL").
    QString QueryChiavi;
    QString QueryRigaRiservata;
    // Parties check references before asking; code tables ask first.
    bool controlloPrimaDellaDomanda = false;

    QVBoxLayout* layoutFinestra; // toolbar on top; the window adds its controls below

    // The window's own set-up of a new record, once NUOVO has started edit mode (for a numeric key
    // inside nuovoRiservato's guard, so a server cutting it off leaves no half-prepared edit).
    virtual void preparaNuovo() {}
    virtual bool CheckCAMPI() { return true; }
    virtual bool CheckBeforeDELETE() { return true; }
    // The deletion ELIMINA runs once asked and allowed: QueryElimina on ID, in a transaction.
    virtual void eliminaRecord();
    // After ELIMINA's question: the window shows what remains (ricarica) and the main list
    // follows; when `eliminato`, as a re-read after the delete's commit (rileggiDopoConferma).
    void rileggiDopoEliminazione(bool eliminato, const std::function<void()>& ricarica);
    // The validation of a save: CheckCAMPI under the window's trap; nothing to check when the save
    // shows one recorded already.
    bool convalida();
    // Shows the collected reasons (each followed by a line break) once under "Non è possibile
    // salvare a causa dei seguenti motivi:"; true when there are none.
    bool verificaMotivi(const QString& motivi);

    // Toolbar dispatch by tool name; windows with more tools override and call the base.
    virtual void ActiveBar21_ToolClick(Strumento* Tool);
    // Runs the record tool of that name (Nuovo ... Successivo); false for any other tool.
    bool strumentoRecord(const QString& nomeStrumento);
    virtual void Modifica();
    // The save: validation, then the record stored in one transaction and the window back in
    // browse mode; a refusal leaves the window in edit mode with what was typed.
    virtual void Salva();
    // "Salva" as the toolbar and its keys run it: after a save whose commit lost its answer the server
    // is asked first whether it was recorded (salvataggioSenzaRisposta), a server out of reach then
    // told once as that outcome still unknown; otherwise a server out of reach is told once and
    // nothing else runs; then Salva, then the toolbar by its outcome. A stored
    // record (the window back in browse mode) gets strumentiDopoSalvataggio; a refusal, by the
    // validation or by the database, leaves every tool enabled and shown exactly as it was. The
    // server going away in any step of Salva before its commit (Connessioni::Salvataggio) stops
    // it there and is told once, after it, under the window's trap.
    void salvaDallaBarra();
    // The tools a stored record switches beyond the record tools ButtonDefault sets (the
    // window's "Stampa", ...); never run after a refused save.
    virtual void strumentiDopoSalvataggio() {}
    virtual void Annulla();
    virtual void Naviga(const QString& direzione);
    // What an edit of the stored record reads besides what the window shows (a document's row
    // notes), when the edit starts: before the version the edit checks is read, so that what it reads
    // belongs to the version the window shows, or the window reads the record again and this again.
    virtual void leggiPerModifica() {}
    // Discards pending changes of rows grids ("Annulla", confirmed close) and what the edit holds
    // in memory; runs last in an abandon, once nothing else can refuse it.
    virtual void scartaModificheRighe() {}
    // How an abandon ended: the edit abandoned (the caller puts the window back), or the edit's last
    // save, whose commit lost its answer, found recorded (the window shows the stored record).
    enum class FineAbbandono { Abbandonata, Salvata };
    // The abandon of an edit ("Annulla", or a confirmed close when `chiusura`). After a save whose
    // commit lost its answer (salvataggioSenzaRisposta) the server is asked first: recorded, the
    // window shows the stored record as "Salva" would, saying so (Salvata); rolled back, the edit is
    // abandoned, saying that nothing of that save was stored; still under way, a refusal (the window
    // stays in edit). With the server out of reach, or not answering within a moment, the edit is
    // abandoned in the window all the same, told once as it is: the outcome of that save is not
    // known, and how the user finds it out. Otherwise, when the edit is of a key this window
    // reserved, that row never saved is removed first: a refusal there (a full disk) leaves the
    // window as it was, its rows included, in edit mode; a server that refuses connections is told
    // once, with the reserved row left behind for the housekeeping, and the edit is abandoned. A
    // server that has not answered within a moment, or whose connection drops during the removal,
    // holds nothing: the edit is abandoned at once, saying nothing, and the row is removed in the
    // background once the server answers (rimuoviRiservataInSfondo). Then scartaModificheRighe.
    FineAbbandono abbandona(bool chiusura = false);
    // After an abandon, back in browse mode: the window reads its record again (`rilettura`), as a
    // whole or not at all (riletturaIntera). When that fails, or is cut off halfway, it shows again
    // what it showed as the edit started (fotografaPrimaDellaModifica), as it was, needing nothing
    // of the server; a server gone, or not answering within a moment, is not told, and the window
    // reads the record by itself once the server answers (as rileggiDopoConferma, each attempt
    // whole or not at all); any other failure is told.
    void rileggiDopoAbbandono(const std::function<void()>& rilettura);
    // What the window shows beyond its controls, taken as an edit starts; the function returned puts
    // it back. The base takes the rows grids whose changes stay pending until a save
    // (DatiGriglia::fotografia); a window adds what it keeps in memory of the record shown.
    virtual std::function<void()> fotografiaPropria();
    // Back to the designed state after the window is closed: browse mode, boxes empty. The boxes are
    // emptied without their change handlers: no look-up runs, so it needs nothing from the server.
    virtual void statoIniziale();
    // Re-runs the main window's list.
    void EVENTITreeView();
    // Title of the cancel and close questions: the window's name.
    virtual QString titoloDomande() const { return nome(); }
    // Title of the question asked when the window is closed in edit mode.
    virtual QString titoloChiusura() const { return titoloDomande(); }

    // The table and key column the version check reads ("SELECT ... FROM <table> WHERE <key> =
    // :ID" of QuerySalva); empty when the window's save query names none.
    virtual QString tabellaRecord(QString* colonnaChiave) const;
    // What, beyond its row, the record needs to be this window's (a party's role: its role row), as
    // a condition on that table's row with fixed names only; empty when nothing. A record that fails
    // it is, for this window, deleted: its edit is refused as such and nothing of it written again.
    virtual QString condizioneRecord() const { return {}; }
    // The key as bound in the check; the subject of its refusals ("Il record").
    virtual QVariant chiaveRecord() const { return ID; }
    virtual QString soggettoRecord() const { return QStringLiteral("Il record"); }

    // Title and window name of the save's error reports (the window's name for both).
    virtual ErroreTrappola::Mittente trappola() const { return nome(); }
    // Before a save's steps, which each read the company: a server out of reach is told once, as a
    // save that stored nothing and can be repeated, under the window's trap. False then. A connection
    // the network already ended (Connessioni::finitaDallaRete) is opened afresh when the server
    // answers within a moment, or told as found interrupted, with nothing of the save sent.
    bool serverRaggiungibile();

    // "Nuovo" of a numeric key: reserves the key (IDxNuovo on `queryChiavi` and `campoChiave`: when
    // that fails the window stays as it was), then runs `preparazione`, the window's set-up of the new
    // record in edit mode. The server cutting the set-up off (the reservation committed) leaves no
    // half-prepared edit: the steps' own traps tell nothing, the reservation is abandoned as "Annulla"
    // abandons it (scartaModificheRighe, eliminaRigaRiservata) when the server can still be reached,
    // the window goes back to its designed state (statoIniziale, out of edit mode), and one plain
    // refusal says so, or that the empty reserved row stays for the housekeeping of the next start.
    void nuovoRiservato(const QString& queryChiavi, const QString& campoChiave,
                        const std::function<void()>& preparazione);
    bool chiaveNumerica() const { return !QueryChiavi.isEmpty(); }
    Parametri parametriID() const { return {{QStringLiteral("ID"), ID}}; }
    // Reads the record shown again from the database ("reload" of the window's list).
    virtual void ricarica();
    // Removes the row of the key this window reserved, never saved (QueryRigaRiservata).
    virtual void eliminaRigaRiservata();
    // The statement eliminaRigaRiservata runs, and its values: what an abandon leaves to the
    // background when the server is slow to answer. An empty text when there is no row to remove.
    struct Istruzione {
        QString sql;
        Parametri valori;
    };
    virtual Istruzione istruzioneRigaRiservata() const;

    void closeEvent(QCloseEvent* e) override;
    // The first show places the window (remembered geometry, or centred and sized to its toolbar
    // and rows), its frame on the screen; hiding it remembers where the user left it.
    void setVisible(bool visibile) override;
    void hideEvent(QHideEvent* e) override;

private:
    QN7Form& m_form;
    bool m_collocata = false;
    // The version check: the key it is for, its version, and whether that key is a reservation
    // of this window (never stored yet).
    QTimer* m_rilettura = nullptr;
    std::function<void()> m_ricarica;
    // The check, off the window's thread, that the server answers before the re-read runs.
    std::unique_ptr<Connessioni::Sonda> m_sonda;
    QVariant m_chiaveVersione;
    qlonglong m_versione = 0;
    bool m_riservata = false;
    // The record the window shows (chiaveRecord) and the version read with it; none when unknown.
    QVariant m_chiaveLetta;
    std::optional<qlonglong> m_versioneLetta;
    bool versioneMostrataNota() const { return m_versioneLetta && m_chiaveLetta == chiaveRecord(); }
    // A save whose outcome is to be asked at the next "Salva", and whether that one found it recorded.
    struct SenzaRisposta {
        qlonglong transazione = 0;
        std::function<void()> comeLoLasciava;
        // The record the save wrote (table, key column, key) and the version the edit started from,
        // which the row keeps as long as nothing lands on it (-1 for a new code, which had none to
        // check); and whether the save, found recorded, was followed by another workstation's write.
        QString tabella, colonnaChiave;
        QVariant chiave;
        qlonglong versioneIniziale = -1;
        std::optional<qlonglong> versioneSalvata;
        bool scrittoDopo = false;
    };
    std::optional<qlonglong> m_versioneSalvata;
    // " AND <condizioneRecord>", or nothing when the window has none.
    QString ancheCondizioneRecord() const;
    // "SELECT Versione FROM <tabella> WHERE <chiave> = :ID", with the window's condizioneRecord.
    QString letturaVersione(const QString& tabella, const QString& chiave) const;
    std::optional<SenzaRisposta> m_senzaRisposta;
    bool m_giaRegistrato = false;
    // At "Salva", before any step: false when the save goes no further (the outcome of the earlier
    // one not known yet, or the server out of reach: told as that outcome still unknown, with how it
    // will be found out; or its record's row found gone: eliminatoDopoIlSalvataggio); `giaRegistrato`
    // when it committed.
    bool verificaSalvataggioPrecedente(bool& giaRegistrato);
    // The server's word on the save that lost its answer; throws when it cannot be asked.
    // `rigaAssente`: its number committed, but the record's row is not in the database (told as
    // rolled back).
    Dialetto::EsitoTransazione esitoSalvataggioPrecedente(bool* rigaAssente = nullptr);
    // At "Salva", the save that lost its answer committed and the record's row is gone: told once, and
    // nothing written. A record that had its row before the save (stored, or a reserved key) was
    // deleted elsewhere after it and stays so: every later save refused. A new code may as well never
    // have been stored: the next "Salva" saves it.
    void eliminatoDopoIlSalvataggio();
    // "Salva" past its checks: the window's Salva (with nothing written when `giaRegistrato`), then
    // the toolbar by its outcome and what is told; `chiusura`: the window is being closed.
    void eseguiSalvataggio(bool giaRegistrato, bool chiusura = false);
    // Why the outcome of the edit's last save cannot be known as it is abandoned.
    enum class SenzaEsito {
        ServerAssente, // the server is out of reach
        Dimenticato,   // the server no longer knows it
        InCorso,       // the server has not finished it yet (the window is being closed)
        NonAncora,     // the server has not answered within a moment (slow, or gone silent)
    };
    // The abandon of an edit whose last save's outcome cannot be known: the edit abandoned in the
    // window, and what the user does to find the outcome out told once.
    void abbandonaSenzaEsito(bool chiusura, SenzaEsito perche);
    // Reads the record by itself every few seconds while the window stays in browse mode, until it
    // succeeds: each time once a check run in the background finds the server answering, so a server
    // out of reach never holds the program for its opening's wait; and each time as a whole or not
    // at all (riletturaIntera), so no attempt cut off halfway leaves half a window.
    void rileggiQuandoPossibile(const std::function<void()>& rilettura);
    // `rilettura` as a whole or not at all: cut off halfway, the window shows again `comeEra` (by
    // default what it showed before the re-read), and the failure goes on to whoever runs it (a
    // server gone as a ServerIrraggiungibile).
    std::function<void()> riletturaIntera(std::function<void()> rilettura,
                                          std::function<void()> comeEra = {});
    // The abandon of a new record whose reserved row the server cannot remove now (it has not
    // answered within a moment, or its connection dropped during the removal): the edit's rows
    // discarded, and the row removed in the background once the server answers, by a removal that
    // outlives the window; told once only when the server has not answered within the network's
    // bound (or refused the removal), the row then left for the housekeeping.
    void rimuoviRiservataInSfondo();
    // The abandon found the server not answering within its moment: its re-read is left for later.
    bool m_abbandonoSenzaRisposta = false;
    // What the window showed as its edit started, and, while "Nuovo" runs, what it showed before it.
    std::function<void()> fotografia();
    std::function<void()> m_primaDellaModifica;
    std::function<void()> m_primaDelNuovo;
};
