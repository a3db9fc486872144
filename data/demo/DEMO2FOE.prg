; DEMO2FOE: a brawler. Its
; radar finds the enemy,
; it turns to face it and
; fires. Barrels ahead are
; shot at too.
         IFRAD SWEPT
         IFSEE FACE
MAIN     RADAR
         JZ FOUND
         SEEK F,BARREL
         JNZ GO
         CMP X,4
         JNC GO
         FILO X
GO       CALL STEP
         CALL STEP
         JMP MAIN
;
; X right, Y ahead
FOUND    CMP X,0
         JZ AHEAD
         CMP Y,0
         JZ SIDE
         CALL STEP
         JMP MAIN
AHEAD    CMP Y,0
         JC TURN2
         CMP Y,1
         JZ MAIN
         FILO Y
         JMP MAIN
TURN2    RIGHT 2
         JMP MAIN
SIDE     CMP X,0
         JC SLEFT
         RIGHT 1
         JMP MAIN
SLEFT    LEFT 1
         JMP MAIN
;
STEP     TOUCH F,USED
         JZ STURN
         FORWD 1
         RET
STURN    SEEK L,USED
         CMP X,1
         JZ SRIGHT
         LEFT 1
         RET
SRIGHT   RIGHT 1
         RET
;
; swept by the enemy: a
; mine where it stands
SWEPT    MINE
         IRET
;
; face to face: back off
FACE     TOUCH B,USED
         JZ FACEIN
         BACK 1
         FILO 2
         IRET
FACEIN   MINE
         LEFT 1
         IRET
