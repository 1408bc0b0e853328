"""The messages and captions the programs show for each failure, as
(text, caption), read from the tests' one table of them, expected_messages.h
beside this file: MESSAGES["BadHeader"] is that table's kBadHeader."""

import pathlib
import re

_TABLE = pathlib.Path(__file__).with_name("expected_messages.h").read_text(encoding="utf-8")
MESSAGES = {name: (text, caption)
            for name, text, caption in re.findall(r'Message k(\w+)\{"([^"]*)",\s*"([^"]*)"\}', _TABLE)}
