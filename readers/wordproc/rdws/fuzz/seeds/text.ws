Plain bold and both
wrapped line
    indented
