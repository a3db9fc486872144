; 03RADAR: drives round a
; square and never shoots.
LAP      MOV A,3
SIDE     TOUCH F,EMPTY
         JNZ CORNER
         FORWD 1
         LOOP SIDE,A
CORNER   RIGHT 1
         JMP LAP
