"""What the house reads from lobby files, for a test that holds it against what the lobby and
the table client read: for FOLDER/0.ini to FOLDER/<COUNT - 1>.ini one line each, of four fields
between tabs: the lobby's room, the parameter text as the table keeps it, its tokens (hex, by
commas), and "OK <one-player> <minimum> <maximum> <time> <room in hex>" for a room the house
deals as the start command starts it, or "NO <reason>".

    house_reads.py FOLDER COUNT
"""

import os
import sys

import gameserver
import house


def main(folder, count):
    for n in range(count):
        path = os.path.join(folder, "%d.ini" % n)
        room = house.LobbyRoom(gameserver.read_input(path))
        try:
            c = house.Config(**house.room_settings(path))
            dealt = "OK %d %d %d %d %s" % (c.one_player, c.min_bet, c.max_bet, c.action_time,
                                           c.room.hex())
        except ValueError as e:
            dealt = "NO %s" % e
        print("\t".join((room.room.hex(), room.parameter.hex(),
                         ",".join(t.hex() for t in room.tokens), dealt)))


if __name__ == "__main__":
    main(sys.argv[1], int(sys.argv[2]))
