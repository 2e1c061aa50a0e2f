/*
 * Turns a mustache template into a tree of Elemento nodes and fills that tree from a Sorgente. The
 * Modello constructor runs analizza over the UTF-8 bytes, keeping a stack of open sections.
 * controllaSezioni then checks each section and drops its closing tag, and convertiTesti turns the
 * text pieces into QString. rendi walks the tree with a Riempimento, which keeps a stack of values
 * for name lookup and leaves out lines that held only section tags and blanks. With a Versamento,
 * the output is handed on in pieces of whole lines.
 */
#include "Mustache.h"

#include <cctype>
#include <string>
#include <vector>

namespace Mustache {

// One node of the tree: the root and sections keep their body in figli, and posizione is the tag's
// byte offset in the UTF-8 text.
struct Modello::Elemento {
    enum class Tipo { Testo, ACapo, Variabile, Grezza, Sezione, Inversa, Fine, Parziale, Altro };
    Tipo tipo = Tipo::Testo;
    std::string grezzo; // the text (UTF-8) or the tag's name as written
    QString testo;
    Nome nome;
    std::vector<Nome> parti; // a dotted name, part by part
    bool punto = false;      // {{.}}
    std::size_t posizione = 0;
    std::vector<Elemento> figli;
};

namespace {

using Elemento = Modello::Elemento;

// Trims whitespace at both ends; an all-blank string gives an empty one.
std::string pulito(const std::string& s) {
    std::size_t inizio = 0;
    std::size_t fine = s.size();
    while (inizio < fine && std::isspace(static_cast<unsigned char>(s[inizio])))
        ++inizio;
    while (fine > inizio && std::isspace(static_cast<unsigned char>(s[fine - 1])))
        --fine;
    return s.substr(inizio, fine - inizio);
}

Nome nome(const std::string& s) {
    Nome n;
    n.scritto = QString::fromStdString(s);
    n.minuscolo = n.scritto.toLower();
    return n;
}

// The name of a value tag: "." is the innermost section's value, "a.b" is looked up part by part.
void impostaNome(Elemento& e, const std::string& scritto) {
    e.grezzo = scritto;
    e.nome = nome(scritto);
    e.punto = scritto == ".";
    // Splits a dotted name at each dot: "a.b" gives parts "a","b", ".a" gives "" and "a", while
    // "a." gives only "a" because the loop stops once inizio reaches the end.
    if (!e.punto && scritto.find('.') != std::string::npos) {
        std::size_t inizio = 0;
        while (inizio < scritto.size()) {
            std::size_t punto = scritto.find('.', inizio);
            if (punto == std::string::npos)
                punto = scritto.size();
            e.parti.push_back(nome(scritto.substr(inizio, punto - inizio)));
            inizio = punto + 1;
        }
    }
}

bool delimitatoreValido(const std::string& d) {
    for (const char c : d)
        if (c == '=' || std::isspace(static_cast<unsigned char>(c)))
            return false;
    return true;
}

// contenuto is the trimmed tag text starting with '='; for "=<% %>=" the inside is "<% %>", giving
// "<%" and "%>". Five characters is the shortest form, "=a b=". Since interno is trimmed, a text
// follows the first space, so dopo is always found.
bool nuoviDelimitatori(const std::string& contenuto, std::string& inizio, std::string& fine) {
    if (contenuto.size() < 5 || contenuto.back() != '=')
        return false;
    const std::string interno = pulito(contenuto.substr(1, contenuto.size() - 2));
    const std::size_t spazio = interno.find(' ');
    if (spazio == std::string::npos)
        return false;
    const std::size_t dopo = interno.find_first_not_of(' ', spazio + 1);
    const std::string a = interno.substr(0, spazio);
    const std::string b = interno.substr(dopo);
    if (!delimitatoreValido(a) || !delimitatoreValido(b))
        return false;
    inizio = a;
    fine = b;
    return true;
}

// Runs only after a successful parse, so texts are converted once and rendering appends them as
// they are.
void convertiTesti(Elemento& e) {
    for (Elemento& f : e.figli) {
        if (f.tipo == Elemento::Tipo::Testo || f.tipo == Elemento::Tipo::ACapo)
            f.testo = QString::fromStdString(f.grezzo);
        convertiTesti(f);
    }
}

// A section must end with its own closing tag, which is then dropped.
bool controllaSezioni(Elemento& e, std::string& errore) {
    // A mismatched close is caught here: in "{{#a}}{{/b}}" the Fine "b" is a's last child, its
    // name differs, and "a" is reported as unclosed.
    for (Elemento& f : e.figli) {
        if (f.tipo == Elemento::Tipo::Sezione || f.tipo == Elemento::Tipo::Inversa) {
            if (f.figli.empty() || f.figli.back().tipo != Elemento::Tipo::Fine ||
                f.figli.back().grezzo != f.grezzo) {
                errore = "Unclosed section \"" + f.grezzo + "\" at " + std::to_string(f.posizione);
                return false;
            }
            f.figli.pop_back();
        }
        if (!controllaSezioni(f, errore))
            return false;
    }
    return true;
}

// Parses like the common mustache libraries: text split at line ends, tags between the current
// delimiters, "{{{" for an unescaped value, positions in bytes of the UTF-8 text.
std::string analizza(const std::string& testo, Elemento& radice) {
    std::string inizioTag = "{{";
    std::string fineTag = "}}";
    // The stack holds pointers into figli vectors. They stay valid because, while a section is
    // open, new elements go only into its own figli and never into its parent's vector.
    std::vector<Elemento*> sezioni{&radice};
    const std::size_t n = testo.size();
    std::string corrente;
    // Adjacent text runs, split only by a delimiter-change tag or a comment, are merged into one
    // Testo element.
    const auto chiudiTesto = [&]() {
        if (corrente.empty())
            return;
        auto& figli = sezioni.back()->figli;
        if (!figli.empty() && figli.back().tipo == Elemento::Tipo::Testo)
            figli.back().grezzo += corrente;
        else {
            Elemento t;
            t.grezzo = corrente;
            figli.push_back(std::move(t));
        }
        corrente.clear();
    };
    for (std::size_t i = 0; i != n;) {
        if (testo.compare(i, inizioTag.size(), inizioTag) != 0) {
            const char c = testo[i];
            // Each line end becomes its own ACapo element so that fineRiga can judge every line;
            // CR LF is kept as one break.
            if (c == '\r' || c == '\n') {
                chiudiTesto();
                Elemento a;
                a.tipo = Elemento::Tipo::ACapo;
                a.grezzo = c == '\r' && i + 1 < n && testo[i + 1] == '\n' ? "\r\n" : std::string(1, c);
                i += a.grezzo.size();
                sezioni.back()->figli.push_back(std::move(a));
            } else {
                corrente += c;
                ++i;
            }
            continue;
        }
        chiudiTesto();
        const std::size_t inizio = i;
        std::size_t contenuto = inizio + inizioTag.size();
        // The triple form is recognised only with the default delimiters. The inizio != n - 2 test
        // keeps at() from reading past the end when "{{" closes the text.
        const bool grezza =
            inizioTag == "{{" && fineTag == "}}" && inizio != n - 2 && testo.at(contenuto) == '{';
        const std::string chiusura = grezza ? std::string("}}}") : fineTag;
        if (grezza)
            ++contenuto;
        const std::size_t fine = testo.find(chiusura, contenuto);
        if (fine == std::string::npos)
            return "Unclosed tag at " + std::to_string(inizio);
        const std::string dentro = pulito(testo.substr(contenuto, fine - contenuto));
        Elemento e;
        e.posizione = inizio;
        // A set-delimiter tag renders nothing, but the new delimiters hold for the rest of the
        // text, inside or outside sections.
        if (!dentro.empty() && dentro[0] == '=') {
            if (!nuoviDelimitatori(dentro, inizioTag, fineTag))
                return "Invalid set delimiter tag at " + std::to_string(inizio);
            e.tipo = Elemento::Tipo::Altro;
        } else if (grezza) {
            e.tipo = Elemento::Tipo::Grezza;
            impostaNome(e, dentro);
        } else if (dentro.empty()) {
            e.tipo = Elemento::Tipo::Variabile;
            impostaNome(e, dentro);
        } else {
            switch (dentro[0]) {
            case '#':
                e.tipo = Elemento::Tipo::Sezione;
                break;
            case '^':
                e.tipo = Elemento::Tipo::Inversa;
                break;
            case '/':
                e.tipo = Elemento::Tipo::Fine;
                break;
            case '>':
                e.tipo = Elemento::Tipo::Parziale;
                break;
            case '&':
                e.tipo = Elemento::Tipo::Grezza;
                break;
            case '!':
                e.tipo = Elemento::Tipo::Altro;
                break;
            default:
                e.tipo = Elemento::Tipo::Variabile;
                break;
            }
            // The sigil is removed and the rest trimmed, so "{{# a }}" names "a"; a plain value
            // keeps its whole trimmed text.
            impostaNome(e, e.tipo == Elemento::Tipo::Variabile ? dentro : pulito(dentro.substr(1)));
        }
        i = fine + chiusura.size();
        const Elemento::Tipo tipo = e.tipo;
        // A closing tag is added to the open section before the pop, which is where
        // controllaSezioni looks for it.
        sezioni.back()->figli.push_back(std::move(e));
        if (tipo == Elemento::Tipo::Sezione || tipo == Elemento::Tipo::Inversa) {
            sezioni.push_back(&sezioni.back()->figli.back());
        } else if (tipo == Elemento::Tipo::Fine) {
            // A closing tag at top level has no section to close; its name is read from the
            // element just added.
            if (sezioni.size() == 1)
                return "Unopened section \"" + sezioni.back()->figli.back().grezzo + "\" at " +
                       std::to_string(inizio);
            sezioni.pop_back();
        }
    }
    // Text after the last tag is flushed; sections still open at the end lack their Fine and are
    // reported below, and an empty error means success.
    chiudiTesto();
    std::string errore;
    controllaSezioni(radice, errore);
    return errore;
}

// Collects pointers into the tree, valid as long as the Modello. A dotted name contributes its
// whole name first, then each part.
void raccogliNomi(const Elemento& e, QVector<const Nome*>& nomi) {
    for (const Elemento& f : e.figli) {
        switch (f.tipo) {
        case Elemento::Tipo::Variabile:
        case Elemento::Tipo::Grezza:
        case Elemento::Tipo::Sezione:
        case Elemento::Tipo::Inversa:
        case Elemento::Tipo::Parziale:
            nomi << &f.nome;
            for (const Nome& p : f.parti)
                nomi << &p;
            break;
        default:
            break;
        }
        raccogliNomi(f, nomi);
    }
}

// One filling of a template: the sections entered (innermost last) and the line being written,
// which is left out when it held a section tag and nothing but blanks.
class Riempimento {
public:
    // The root node is the bottom Oggetto frame of the stack, so lookups always have an object to
    // fall back on.
    Riempimento(const Sorgente& sorgente, const Nodo& radice, QString& uscita,
                const Modello::Versamento* versa = nullptr, qsizetype soglia = 0)
        : m_sorgente(sorgente), m_uscita(uscita), m_versa(versa), m_soglia(soglia) {
        Valore r;
        r.tipo = Valore::Tipo::Oggetto;
        r.nodo = radice;
        m_pila.push_back(std::move(r));
    }

    // Stops at the first element that fails, which leaves errore set.
    bool figli(const Elemento& e) {
        for (const Elemento& f : e.figli)
            if (!elemento(f))
                return false;
        return true;
    }

    // A line is dropped, back to m_inizioRiga and without its line end, when a section tag ran in
    // it and only spaces or tabs were written. For example, "  {{#a}}\n" writes nothing. With a
    // Versamento, the output is handed on once it reaches m_soglia or at the end (aCapo null), and
    // it is emptied after that.
    void fineRiga(const QString* aCapo) {
        bool vuota = m_sezioneNellaRiga;
        for (qsizetype i = m_inizioRiga; vuota && i < m_uscita.size(); ++i)
            vuota = m_uscita[i] == QLatin1Char(' ') || m_uscita[i] == QLatin1Char('\t');
        if (vuota)
            m_uscita.truncate(m_inizioRiga);
        else if (aCapo)
            m_uscita += *aCapo;
        m_sezioneNellaRiga = false;
        if (m_versa && (m_uscita.size() >= m_soglia || !aCapo)) {
            (*m_versa)(m_uscita);
            m_uscita.clear();
        }
        m_inizioRiga = m_uscita.size();
    }

    QString errore;

private:
    // "." takes the innermost frame whatever its kind. Other names are searched from the innermost
    // Oggetto frame outward. A dotted name must resolve every part from one frame; if a later part
    // is missing, the search moves on to outer frames.
    bool cerca(const Elemento& e, Valore& v) const {
        if (e.punto) {
            v = m_pila.back();
            return true;
        }
        for (auto it = m_pila.crbegin(); it != m_pila.crend(); ++it) {
            if (it->tipo != Valore::Tipo::Oggetto)
                continue;
            if (e.parti.empty()) {
                if (m_sorgente.cerca(it->nodo, e.nome, v))
                    return true;
                continue;
            }
            Valore parte = *it;
            bool trovato = true;
            for (const Nome& p : e.parti) {
                Valore dentro;
                if (parte.tipo != Valore::Tipo::Oggetto || !m_sorgente.cerca(parte.nodo, p, dentro)) {
                    trovato = false;
                    break;
                }
                parte = std::move(dentro);
            }
            if (trovato) {
                v = std::move(parte);
                return true;
            }
        }
        return false;
    }

    // A non-empty list runs the body once per element as an Oggetto frame. Any other value is
    // pushed once, and nothing is pushed for an inverted section whose name was not found. The
    // flag is set around each pass so the lines of the opening and closing tags can be dropped.
    void sezione(const Elemento& e, const Valore* v) {
        if (v && v->tipo == Valore::Tipo::Elenco && v->quanti > 0) {
            for (int i = 0; i < v->quanti; ++i) {
                m_sezioneNellaRiga = true;
                Valore elemento;
                elemento.tipo = Valore::Tipo::Oggetto;
                elemento.nodo = m_sorgente.elemento(*v, i);
                m_pila.push_back(std::move(elemento));
                const bool ok = figli(e);
                m_pila.pop_back();
                if (!ok)
                    return;
                m_sezioneNellaRiga = true;
            }
            return;
        }
        m_sezioneNellaRiga = true;
        if (v)
            m_pila.push_back(*v);
        figli(e);
        if (v)
            m_pila.pop_back();
        m_sezioneNellaRiga = true;
    }

    // Returns false once errore is set, which makes every enclosing figli stop.
    bool elemento(const Elemento& e) {
        Valore v;
        switch (e.tipo) {
        case Elemento::Tipo::Testo:
            m_uscita += e.testo;
            break;
        case Elemento::Tipo::ACapo:
            fineRiga(&e.testo);
            break;
        case Elemento::Tipo::Variabile:
        case Elemento::Tipo::Grezza:
            // Only text values are written; objects, lists and false write nothing.
            if (cerca(e, v) && v.tipo == Valore::Tipo::Testo) {
                if (e.tipo == Elemento::Tipo::Variabile)
                    aggiungiEscape(m_uscita, v.testo);
                else
                    m_uscita += v.testo;
            }
            break;
        case Elemento::Tipo::Sezione:
            if (cerca(e, v) && v.tipo != Valore::Tipo::Falso &&
                !(v.tipo == Valore::Tipo::Elenco && v.quanti == 0))
                sezione(e, &v);
            break;
        case Elemento::Tipo::Inversa: {
            const bool trovato = cerca(e, v);
            if (!trovato || v.tipo == Valore::Tipo::Falso ||
                (v.tipo == Valore::Tipo::Elenco && v.quanti == 0))
                sezione(e, trovato ? &v : nullptr);
            break;
        }
        case Elemento::Tipo::Parziale:
            // The first frame holding the name decides, and a non-text value renders nothing. The
            // partial is parsed again on every use and filled with the current stack; its tree
            // lives only during this call.
            for (auto it = m_pila.crbegin(); it != m_pila.crend(); ++it) {
                if (it->tipo != Valore::Tipo::Oggetto || !m_sorgente.cerca(it->nodo, e.nome, v))
                    continue;
                if (v.tipo != Valore::Tipo::Testo)
                    break;
                const Modello parziale(v.testo);
                if (!parziale.valido()) {
                    errore = parziale.errore();
                    return false;
                }
                return figli(parziale.radice()) && errore.isEmpty();
            }
            break;
        default:
            break;
        }
        return errore.isEmpty();
    }

    const Sorgente& m_sorgente;
    QString& m_uscita;
    const Modello::Versamento* m_versa;
    qsizetype m_soglia;
    std::vector<Valore> m_pila;
    qsizetype m_inizioRiga = 0;
    bool m_sezioneNellaRiga = false;
};

} // namespace

// Parsing works on UTF-8, so reported positions are byte offsets. On failure the tree is emptied,
// so nomi returns nothing and rendering stops at the validity check.
Modello::Modello(const QString& testo) : m_radice(std::make_unique<Elemento>()) {
    const std::string errore = analizza(testo.toStdString(), *m_radice);
    if (!errore.empty()) {
        m_errore = QString::fromStdString(errore);
        m_radice->figli.clear();
        return;
    }
    convertiTesti(*m_radice);
}

Modello::~Modello() = default;

QVector<const Nome*> Modello::nomi() const {
    QVector<const Nome*> n;
    raccogliNomi(*m_radice, n);
    return n;
}

// The final fineRiga(nullptr) judges the last line, which has no line end. On any error the caller
// gets an empty string.
QString Modello::rendi(const Sorgente& sorgente, const Nodo& radice, QString* errore) const {
    QString uscita;
    if (!valido()) {
        if (errore)
            *errore = m_errore;
        return uscita;
    }
    Riempimento r(sorgente, radice, uscita);
    if (r.figli(*m_radice))
        r.fineRiga(nullptr);
    if (errore)
        *errore = r.errore;
    return r.errore.isEmpty() ? uscita : QString();
}

// fineRiga(nullptr) here also hands over whatever is left, however short.
void Modello::rendi(const Sorgente& sorgente, const Nodo& radice, const Versamento& versa, qsizetype soglia,
                    QString* errore) const {
    QString uscita;
    if (!valido()) {
        if (errore)
            *errore = m_errore;
        return;
    }
    Riempimento r(sorgente, radice, uscita, &versa, soglia);
    if (r.figli(*m_radice))
        r.fineRiga(nullptr);
    if (errore)
        *errore = r.errore;
}

// Unchanged runs are copied whole; da marks the start of the pending run. For example, "a<b"
// appends "a", "&lt;", then "b". A CR followed by LF is replaced by nothing, while a lone CR is
// kept.
void aggiungiEscape(QString& uscita, const QString& testo) {
    qsizetype da = 0;
    for (qsizetype i = 0; i < testo.size(); ++i) {
        const char16_t c = testo[i].unicode();
        const char* entita = nullptr;
        switch (c) {
        case u'&':
            entita = "&amp;";
            break;
        case u'<':
            entita = "&lt;";
            break;
        case u'>':
            entita = "&gt;";
            break;
        case u'"':
            entita = "&quot;";
            break;
        case u'\'':
            entita = "&apos;";
            break;
        case u'\r':
            // A line break written CR LF is one break, as LF alone, where a layout keeps the
            // value's line breaks (white-space: pre-wrap); elsewhere either is a blank.
            if (i + 1 >= testo.size() || testo[i + 1] != u'\n')
                continue;
            entita = "";
            break;
        default:
            continue;
        }
        uscita += QStringView(testo).mid(da, i - da);
        uscita += QLatin1String(entita);
        da = i + 1;
    }
    uscita += QStringView(testo).mid(da);
}

} // namespace Mustache
