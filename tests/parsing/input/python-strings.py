"""Module docstring
over several lines, with 'quotes' and "quotes" inside."""

single = 'it\'s'
double = "say \"hi\""
raw = r'\d+\.\d*' + R"C:\path\"" + r'\''
escaped = "tab\tnewline\nbackslash\\"
continued = "first line \
second line"
triple_single = '''one 'two' ''three'''
triple_double = """a ""quoted"" word"""
adjacent = "a" 'b' """c""" '''d'''
bytes_ = b'\x00' + B"\xff" + br'\d' + Br"\w" + bR'\s' + BR"\b"
legacy = u'text' + U"TEXT"
empty = "" + '' + """""" + ''''''


def documented():
    '''A docstring in single quotes.'''
    return """the end"""
