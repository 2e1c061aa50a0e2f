/*
 * Tests Box, the error dialog, and ErroreTrappola::esegui, which catches an exception thrown by a
 * callable and shows it through Box. The fixture builds on ProvaDatabase. It gives the shared form
 * the database parameters and installs Box, and TearDown clears the box hooks, the report address
 * and those parameters. The tests cover the error text format and the cleanup of party rows that
 * follows a text starting with "Error". They also cover the HTTP report sent to a configured
 * address and the real modal dialog with its OK button.
 */
#include "AmbienteProva.h"

#include "Box.h"
#include "ErroreTrappola.h"
#include "Errori.h"
#include "Globali.h"
#include "Impostazioni.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

namespace {

class BoxProva : public ProvaDatabase {
protected:
    void SetUp() override {
        ProvaDatabase::SetUp();
        // The shared form gets this database's parameters; TearDown resets them to empty so later
        // tests don't inherit them.
        objForm().impostaParametri(db->parametri());
        Box::installa();
    }
    void TearDown() override {
        // Hooks and the report address are cleared so a following test sends no report and shows
        // no leftover box.
        Messaggi::impostaPreparazioneBox({});
        Messaggi::impostaFinestraBox({});
        Impostazioni::imposta("Segnalazioni/Indirizzo", QString());
        objForm().impostaParametri({});
        ProvaDatabase::TearDown();
    }

    // Inserts a party with all three role flags at zero, then optionally sets one role column. The
    // column name is pasted into the SQL, so only fixed names are passed.
    void parte(int id, const QVariant& nome, const char* ruolo = nullptr) {
        form.EseguiQuery(
            "INSERT INTO TAB_Anagrafiche (IDAnagrafica, RagioneSociale, Cliente, Fornitore, Agente) "
            "VALUES (:id, :n, 0, 0, 0)",
            {{"id", id}, {"n", nome}});
        if (ruolo)
            form.EseguiQuery(QStringLiteral("UPDATE TAB_Anagrafiche SET %1 = 1 WHERE IDAnagrafica = :id")
                                 .arg(QString::fromLatin1(ruolo)),
                             {{"id", id}});
    }
    // Party ids sorted and comma-joined, for example "1,2,3,4,5,6" right after popola.
    QString chiavi() {
        RecordsetPtr rs = form.GetRecordset("SELECT IDAnagrafica FROM TAB_Anagrafiche ORDER BY IDAnagrafica");
        QStringList k;
        for (; !rs->Eof(); rs->MoveNext())
            k << rs->testo("IDAnagrafica");
        return k.join(",");
    }
    // Parties: 1 reserved (no name), 2 customer with its role row, 3 customer, 4 supplier and
    // 5 agent without theirs, 6 a carrier (no role table).
    void popola() {
        // An empty QVariant binds NULL, giving the reserved party no name.
        parte(1, QVariant());
        parte(2, "Cliente vero", "Cliente");
        // Only party 2 gets a row in its role table.
        form.EseguiQuery("INSERT INTO TAB_AnagClienti (IDAnagrafica) VALUES (2)");
        parte(3, "Cliente a metà", "Cliente");
        parte(4, "Fornitore a metà", "Fornitore");
        parte(5, "Agente a metà", "Agente");
        parte(6, "Vettore", "Vettore");
    }
};

TEST_P(BoxProva, ErroreIntrappolatoMostraIlTestoERipulisceLeAnagrafiche) {
    popola();
    RisposteProva r;
    // esegui returns false when the callable throws.
    const bool ok = ErroreTrappola::esegui("FattureEmesse", "SalvaDati", [] {
        throw ErroreApplicazione(3021, "Either BOF or EOF is True, or the current record has been deleted.");
    });
    EXPECT_FALSE(ok);
    ASSERT_EQ(r.richieste.size(), 1);
    EXPECT_EQ(r.richieste[0].tipo, Messaggi::Tipo::Box);
    EXPECT_EQ(r.richieste[0].titolo, "FattureEmesse");
    EXPECT_EQ(r.richieste[0].intestazione, "Si è verificato il seguente errore:");
    // Format traced: "Error " + number + " (" + message + ") in procedure " + procedure + " line:
    // 0 of Form " + form.
    EXPECT_EQ(r.richieste[0].testo, "Error 3021 (Either BOF or EOF is True, or the current record has been "
                                    "deleted.) in procedure SalvaDati line: 0 of Form FattureEmesse");
    // Ids 1, 3, 4 and 5 are removed (the unnamed party and the role-flagged parties without role
    // rows), while 2 and the carrier 6 remain.
    EXPECT_EQ(chiavi(), "2,6");
}

TEST_P(BoxProva, ErroreDelMotoreConIlSuoNumero) {
    RisposteProva r;
    int numero = 0;
    // The catch only records the engine's error number and rethrows the same exception for esegui.
    ErroreTrappola::esegui("AliquoteIVA", "ELIMINA", [&] {
        try {
            form.EseguiQuery("INSERT INTO TabellaAssente (X) VALUES (1)");
        } catch (const ErroreDatabase& e) {
            numero = e.numero();
            throw;
        }
    });
    ASSERT_EQ(r.richieste.size(), 1);
    // The number depends on the engine, so it is compared with whatever the thrown error carried.
    EXPECT_TRUE(r.richieste[0].testo.startsWith(QStringLiteral("Error %1 (").arg(numero)));
    EXPECT_TRUE(r.richieste[0].testo.endsWith(") in procedure ELIMINA line: 0 of Form AliquoteIVA"));
}

TEST_P(BoxProva, SenzaErrorConLaMaiuscolaNonCancellaNulla) {
    popola();
    // None of these texts contains "Error" with that exact case, so no party row may be deleted.
    for (const char* testo : {"Necessaria la Descrizione\r\n", "error 5 in lower case", "ERROR upper case"}) {
        RisposteProva r;
        Box::ShowMe("Aliquote IVA", "Non è possibile salvare a causa dei seguenti motivi:", testo);
        EXPECT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(chiavi(), "1,2,3,4,5,6") << testo;
    }
}

TEST_P(BoxProva, SegnalazioneSoloConIndirizzoEValoriCodificati) {
    // With no address configured, no report address is built.
    EXPECT_TRUE(Box::indirizzoSegnalazione("Error 5 (x)").isEmpty());

    // A local server on a free port receives the report request.
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    Impostazioni::imposta("Segnalazioni/Indirizzo",
                          QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort()));
    // The message holds &, =, +, # and a non-ASCII letter, each of which must be percent-encoded
    // in the query.
    const QString messaggio = "Error 5 (a&b=c+d #è) in procedure X line: 0 of Form Y";
    {
        RisposteProva r;
        Box::ShowMe("Y", "Si è verificato il seguente errore:", messaggio);
        EXPECT_EQ(r.richieste.size(), 1); // shown without waiting for the report
    }
    QByteArray richiesta;
    QElapsedTimer t;
    t.start();
    QTcpSocket* s = nullptr;
    // Events are pumped for up to 10 seconds until the first request line has arrived; the socket
    // is taken once.
    while (t.elapsed() < 10000 && !richiesta.contains("\r\n")) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (!s && server.hasPendingConnections())
            s = server.nextPendingConnection();
        if (s)
            richiesta += s->readAll();
    }
    // The request line reads "GET <path> HTTP/..."; split(' ').value(1) takes the path with its
    // query.
    const QByteArray riga = richiesta.left(richiesta.indexOf("\r\n"));
    ASSERT_TRUE(riga.startsWith("GET /Velurionasta/e-mail-msg.aspx?msg=")) << riga.toStdString();
    // A raw '+' could decode as a space and a raw '#' would cut off the query.
    EXPECT_FALSE(riga.contains('+'));
    EXPECT_FALSE(riga.contains('#'));
    const QUrl url(QString::fromLatin1(riga.split(' ').value(1)));
    const QUrlQuery q(url);
    EXPECT_EQ(q.queryItemValue("msg", QUrl::FullyDecoded), messaggio);
    EXPECT_TRUE(q.hasQueryItem("software"));
    EXPECT_TRUE(q.queryItemValue("utente", QUrl::FullyDecoded).contains(" - NomePC:"));
    EXPECT_TRUE(q.hasQueryItem("InfoSistema"));
}

TEST_P(BoxProva, LaFinestraMostraDidascaliaIntestazioneETestoEOKRipristinaIlPuntatore) {
    // An empty handler makes ShowMe open the real dialog.
    Messaggi::impostaGestore({}); // the real window
    // The wait cursor is set so the test can check that showing the box removes it.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString didascalia, intestazione, testo, pulsante;
    bool chiusa = false;
    // A zero-delay timer fires inside the modal dialog's event loop, reads its widgets and clicks
    // OK to close it.
    QTimer::singleShot(0, [&] {
        auto* b = qobject_cast<Box*>(QApplication::activeModalWidget());
        // Without an active Box, chiusa stays false and the test fails.
        if (!b)
            return;
        didascalia = b->windowTitle();
        intestazione = b->findChild<QLabel*>("Label1")->text();
        testo = b->findChild<QPlainTextEdit*>("Text1")->toPlainText();
        EXPECT_NE(b->findChild<QLabel*>("Image1"), nullptr);
        auto* ok = b->findChild<QPushButton*>("Command1");
        pulsante = ok->text();
        ok->click();
        chiusa = true;
    });
    Box::ShowMe("Login Applicazione", "Non è possibile effettuare l'accesso:", "Password errata");
    // The test handler is restored before the assertions, so a failing check cannot leave the real
    // dialog in place for later tests.
    ripristinaGestoreProva();
    EXPECT_TRUE(chiusa);
    EXPECT_EQ(didascalia, "Login Applicazione");
    EXPECT_EQ(intestazione, "Non è possibile effettuare l'accesso:");
    EXPECT_EQ(testo, "Password errata");
    EXPECT_EQ(pulsante, "OK");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// Instantiates the parameterized BoxProva tests.
MOTORI_PROVA(BoxProva);

} // namespace
