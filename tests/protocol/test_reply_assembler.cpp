/*
 * Drives ReplyAssembler, which fills a ReplyFrame with the one reply meant for a given terminal ID
 * as a transport delivers pieces. Each addPiece returns NeedMore until the wait ends in Complete,
 * BadCrc, Overlong or TooLarge, and the tests expect the frame to show bytes only after Complete.
 * In WholePiece mode noise costs the rest of its piece, while ByteByByte with wanted() lets a
 * stream reader take exactly what the frame still needs and leave later bytes unread. Replies of
 * other terminals, interim replies and answers still owed to earlier requests are passed over.
 */
#include "protocol/CommandCodes.h"
#include "protocol/Frame.h"
#include "protocol/HexText.h"
#include "protocol/ReplyAssembler.h"

#include <QtTest>

using namespace tavrel::protocol;
using Outcome = ReplyAssembler::Outcome;

Q_DECLARE_METATYPE(ReplyAssembler::Outcome)

namespace {

// The two IDs differ only in the last byte, so matching must use the whole ID.
constexpr std::uint32_t kAddressed = 0x01020304;
constexpr std::uint32_t kNeighbour = 0x01020305; // another terminal on the same line

QByteArray reply(std::uint8_t code, QByteArrayView data = {}, std::uint8_t status = 0) {
    return EncodeReply(kAddressed, code, status, data);
}

// Inverts every bit of the first CRC byte and keeps the length, so the frame still ends where
// announced but fails its checksum.
QByteArray withBadCrc(QByteArray frame) {
    frame[frame.size() - 2] = char(frame[frame.size() - 2] ^ 0xFF);
    return frame;
}

// Feeds the pieces in order and returns the first outcome that is not NeedMore.
Outcome feed(ReplyAssembler& assembler, const QList<QByteArray>& pieces) {
    for (const QByteArray& piece : pieces) {
        const Outcome outcome = assembler.addPiece(piece);
        if (outcome != Outcome::NeedMore)
            return outcome;
    }
    // Running out of pieces without a verdict reports NeedMore.
    return Outcome::NeedMore;
}

// Reads the wire as a stream transport does, never more than the assembler still wants; says
// how many bytes were read until the first outcome that is not NeedMore.
Outcome feedStream(ReplyAssembler& assembler, const QByteArray& wire, qsizetype& read) {
    read = 0;
    while (read < wire.size()) {
        // Never slicing more than wanted() is what leaves the bytes after the accepted frame on
        // the wire; the min keeps the last slice inside it.
        const auto piece =
            wire.sliced(read, std::min<qsizetype>(assembler.wanted(), wire.size() - read));
        read += piece.size();
        const Outcome outcome = assembler.addPiece(piece);
        if (outcome != Outcome::NeedMore)
            return outcome;
    }
    return Outcome::NeedMore;
}

} // namespace

class TestReplyAssembler : public QObject {
    Q_OBJECT
private slots:
    void pieces_data() {
        QTest::addColumn<QList<QByteArray>>("pieces");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<QByteArray>("accepted");

        // Replies carry one more byte than requests, the status: 6 data bytes make 17, so 16 is
        // still one short.
        const QByteArray probe = reply(0xB8, QByteArray(6, '\x01'));
        const QByteArray clock = reply(0xB9);
        const QByteArray interim = reply(kInterimReply);

        QTest::newRow("whole") << QList<QByteArray>{probe} << Outcome::Complete << probe;
        QTest::newRow("6 data bytes complete at 17")
            << QList<QByteArray>{probe.first(16)} << Outcome::NeedMore << QByteArray();
        QTest::newRow("split at every byte") << [&] {
            QList<QByteArray> bytes;
            for (char c : probe)
                bytes.append(QByteArray(1, c));
            return bytes;
        }() << Outcome::Complete << probe;
        QTest::newRow("split inside header")
            << QList<QByteArray>{probe.first(4), probe.sliced(4, 6), probe.sliced(10)}
            << Outcome::Complete << probe;
        // In WholePiece mode the whole first piece is dropped as noise, its 0xA5 included, and the
        // clock frame in the next piece is taken.
        QTest::newRow("noise piece first")
            << QList<QByteArray>{QByteArray("\x00\xA5\x11", 3), clock} << Outcome::Complete
            << clock;
        // A piece that starts with noise is dropped entire, taking the frame behind it along.
        QTest::newRow("noise ahead of the frame in one piece drops both")
            << QList<QByteArray>{QByteArray(1, '\x00') + clock} << Outcome::NeedMore
            << QByteArray();
        QTest::newRow("interim then answer")
            << QList<QByteArray>{interim, clock} << Outcome::Complete << clock;
        QTest::newRow("interim and answer in one piece")
            << QList<QByteArray>{interim + clock} << Outcome::Complete << clock;
        // A damaged interim reply ends the wait with BadCrc rather than being skipped.
        QTest::newRow("interim with bad crc")
            << QList<QByteArray>{withBadCrc(interim), clock} << Outcome::BadCrc << QByteArray();
        QTest::newRow("bad crc") << QList<QByteArray>{withBadCrc(clock)} << Outcome::BadCrc
                                 << QByteArray();
        // A byte beyond the frame's end in the same piece makes it Overlong.
        QTest::newRow("trailing byte")
            << QList<QByteArray>{clock + '\0'} << Outcome::Overlong << QByteArray();
        // Status 3 still completes; judging the status is left to the frame's answers().
        QTest::newRow("status is not the link's business")
            << QList<QByteArray>{reply(0xB9, {}, 3)} << Outcome::Complete << reply(0xB9, {}, 3);
        // This bare header announces 0x01F6 = 502 data bytes; with 11 framing bytes that is 513,
        // one more than the default frame's 512, so TooLarge comes from the header alone.
        QTest::newRow("announces more than the buffer")
            << QList<QByteArray>{QByteArray::fromHex("A501020304C80001F6")} << Outcome::TooLarge
            << QByteArray();
        // 501 data bytes give exactly 512, the most the default frame takes.
        QTest::newRow("largest that fits")
            << QList<QByteArray>{reply(0xB0, QByteArray(501, 'v'))} << Outcome::Complete
            << reply(0xB0, QByteArray(501, 'v'));
        QTest::newRow("one byte too many for the buffer")
            << QList<QByteArray>{reply(0xB0, QByteArray(502, 'v'))} << Outcome::TooLarge
            << QByteArray();

        // Replies of another terminal pass by like noise, whole, however they arrive.
        const QByteArray neighbours = EncodeReply(kNeighbour, 0xB9, 0, QByteArray(20, 'n'));
        QTest::newRow("another terminal's reply, then ours")
            << QList<QByteArray>{neighbours, clock} << Outcome::Complete << clock;
        QTest::newRow("another terminal's reply and ours in one piece")
            << QList<QByteArray>{neighbours + clock} << Outcome::Complete << clock;
        QTest::newRow("another terminal's reply split, ours in its last piece")
            << QList<QByteArray>{neighbours.first(5), neighbours.sliced(5, 10),
                                 neighbours.sliced(15) + clock}
            << Outcome::Complete << clock;
        QTest::newRow("only another terminal answers")
            << QList<QByteArray>{neighbours} << Outcome::NeedMore << QByteArray();
        // A neighbour's bad CRC is not reported, unlike a damaged frame addressed to us.
        QTest::newRow("another terminal's damaged reply")
            << QList<QByteArray>{withBadCrc(neighbours), clock} << Outcome::Complete << clock;
        QTest::newRow("another terminal's interim reply")
            << QList<QByteArray>{EncodeReply(kNeighbour, kInterimReply, 0) + clock}
            << Outcome::Complete << clock;
        // The same over-large header with the neighbour's ID is skipped, not TooLarge.
        QTest::newRow("another terminal's oversized header is noise")
            << QList<QByteArray>{QByteArray::fromHex("A501020305C80001F6"), clock}
            << Outcome::Complete << clock;
    }
    void pieces() {
        QFETCH(QList<QByteArray>, pieces);
        QFETCH(Outcome, outcome);
        QFETCH(QByteArray, accepted);
        ReplyFrame frame;
        ReplyAssembler assembler(frame, kAddressed);
        QCOMPARE(feed(assembler, pieces), outcome);
        QCOMPARE(frame.bytes().toByteArray(), accepted);
    }

    // A stream reader takes what the frame still needs: noise goes byte by byte up to the next
    // 0xA5, and nothing after the accepted frame is read.
    void stream_data() {
        QTest::addColumn<QByteArray>("wire");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<QByteArray>("accepted");
        QTest::addColumn<QByteArray>("unread");
        const QByteArray clock = reply(0xB9);
        const QByteArray probe = reply(0xB8, QByteArray(6, '\x01'));
        const QByteArray interim = reply(kInterimReply);
        // 600 data bytes make a 611-byte reply, longer than the default frame, yet as another
        // terminal's it is read past rather than refused.
        const QByteArray neighbours = EncodeReply(kNeighbour, 0xB9, 0, QByteArray(600, 'n'));
        QTest::newRow("answer only") << clock << Outcome::Complete << clock << QByteArray();
        QTest::newRow("noise bytes ahead")
            << QByteArray("\x00\x11\x22", 3) + clock << Outcome::Complete << clock << QByteArray();
        // wanted() stops the reader at the end of the clock frame, so the probe behind it stays
        // unread.
        QTest::newRow("next reply stays unread")
            << clock + probe << Outcome::Complete << clock << probe;
        QTest::newRow("interim, answer, more")
            << interim + clock + probe << Outcome::Complete << clock << probe;
        QTest::newRow("another terminal's long reply, then ours")
            << neighbours + clock + probe << Outcome::Complete << clock << probe;
        // Reading stops at the damaged frame; the probe after it is left untouched.
        QTest::newRow("bad crc") << withBadCrc(clock) + probe << Outcome::BadCrc << QByteArray()
                                 << probe;
    }
    void stream() {
        QFETCH(QByteArray, wire);
        QFETCH(Outcome, outcome);
        QFETCH(QByteArray, accepted);
        QFETCH(QByteArray, unread);
        ReplyFrame frame;
        ReplyAssembler assembler(frame, kAddressed, ReplyAssembler::Noise::ByteByByte);
        qsizetype read = 0;
        QCOMPARE(feedStream(assembler, wire, read), outcome);
        QCOMPARE(frame.bytes().toByteArray(), accepted);
        QCOMPARE(wire.sliced(read), unread);
    }

    // Answers the terminal still owed to earlier requests are passed over by their reply code,
    // in whatever pieces they come.
    void owedReplies_data() {
        QTest::addColumn<QList<std::uint8_t>>("owed");
        QTest::addColumn<QByteArray>("wire");
        QTest::addColumn<QByteArray>("accepted");
        QTest::addColumn<QList<std::uint8_t>>("stillOwed");
        const QByteArray block1 = reply(0xC0, QByteArray(14, '1'));
        const QByteArray block2 = reply(0xC0, QByteArray(14, '2'));
        const QByteArray counts = reply(0xBC, QByteArray(18, 'c'));
        const QByteArray marked = reply(0xCE);
        // The first 0xC0 block is taken as the owed answer and skipped, the repeat's block with
        // the same code is accepted, and the owed list empties.
        QTest::newRow("owed block, then the repeat's answer")
            << QList<std::uint8_t>{0xC0} << block1 + block2 << block2 << QList<std::uint8_t>{};
        // A reply whose code matches no owed entry is accepted and leaves 0xBC owed.
        QTest::newRow("owed answer never came; another command's answer is taken")
            << QList<std::uint8_t>{0xBC} << marked << marked << QList<std::uint8_t>{0xBC};
        // Owed codes are matched in order, 0xBC before 0xC0.
        QTest::newRow("two owed, oldest first")
            << QList<std::uint8_t>{0xBC, 0xC0} << counts + block1 + block2 << block2
            << QList<std::uint8_t>{};
        // Interim replies use up no owed entry.
        QTest::newRow("interim replies between")
            << QList<std::uint8_t>{0xC0}
            << reply(kInterimReply) + block1 + reply(kInterimReply) + block2 << block2
            << QList<std::uint8_t>{};
    }
    void owedReplies() {
        QFETCH(QList<std::uint8_t>, owed);
        QFETCH(QByteArray, wire);
        QFETCH(QByteArray, accepted);
        QFETCH(QList<std::uint8_t>, stillOwed);
        // Each case runs under both noise modes through the stream reader, then once more as a
        // single piece.
        for (const auto noise :
             {ReplyAssembler::Noise::WholePiece, ReplyAssembler::Noise::ByteByByte}) {
            ReplyFrame frame;
            ReplyAssembler assembler(frame, kAddressed, noise, owed);
            qsizetype read = 0;
            QCOMPARE(feedStream(assembler, wire, read), Outcome::Complete);
            QCOMPARE(frame.bytes().toByteArray(), accepted);
            QCOMPARE(assembler.owedReplyCodes(), stillOwed);
        }
        ReplyFrame frame;
        ReplyAssembler assembler(frame, kAddressed, ReplyAssembler::Noise::WholePiece, owed);
        QCOMPARE(assembler.addPiece(wire), Outcome::Complete); // one piece
        QCOMPARE(frame.bytes().toByteArray(), accepted);
    }

    // 551 data bytes plus 11 framing bytes make 562, over the default 512, but the buffer sized
    // for ReadMessageIndex takes them.
    void messageIndexBufferTakesLongerReplies() {
        const QByteArray big = reply(0xD8, QByteArray(551, 'i'));
        ReplyFrame small;
        ReplyAssembler refused(small, kAddressed);
        QCOMPARE(refused.addPiece(big), Outcome::TooLarge);

        ReplyFrame frame(BufferSizeFor(Command::ReadMessageIndex));
        ReplyAssembler assembler(frame, kAddressed);
        QCOMPARE(assembler.addPiece(big), Outcome::Complete);
        QCOMPARE(frame.size(), 562);
        QCOMPARE(frame.data().size(), 551);
    }

    // Interim replies return NeedMore and add nothing to count(), while interimReplies() tallies
    // each, here 2, before the 0xCF answer completes.
    void interimRepliesAreCountedAndDiscarded() {
        ReplyFrame frame;
        ReplyAssembler assembler(frame, kAddressed);
        const QByteArray interim = reply(kInterimReply);
        QCOMPARE(assembler.addPiece(interim), Outcome::NeedMore);
        QCOMPARE(assembler.count(), 0);
        QCOMPARE(assembler.addPiece(interim), Outcome::NeedMore);
        QCOMPARE(assembler.interimReplies(), 2);
        QCOMPARE(assembler.addPiece(reply(0xCF)), Outcome::Complete);
        QCOMPARE(frame.code(), 0xCF);
    }
};

QTEST_GUILESS_MAIN(TestReplyAssembler)
#include "test_reply_assembler.moc"
